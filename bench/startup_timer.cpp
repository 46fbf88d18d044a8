// Times Windows programs from their start until their first top-level window
// is shown, in rounds: each round starts the programs in turn, the order
// swapped every start, after one unmeasured start of each. Each program is
// closed by WM_CLOSE once timed. Prints each round's medians in milliseconds
// and their ratios to the last program's (the floor).
//
//   startup_timer ROUNDS STARTS PROGRAM.exe... FLOOR.exe

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindShown(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds to the shown window; negative when none came in 20 s.
double TimeStart(const std::wstring& program) {
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double t0 = Now();
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    Search search{process.dwProcessId, nullptr};
    while (!search.found && Now() - t0 < 20000) {
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(1);
    }
    const double shown = search.found ? Now() - t0 : -1;
    if (search.found)
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: startup_timer ROUNDS STARTS PROGRAM.exe... FLOOR.exe\n");
        return 2;
    }
    const int rounds = _wtoi(argv[1]);
    const int starts = _wtoi(argv[2]);
    const std::vector<std::wstring> programs(argv + 3, argv + argc);
    for (const std::wstring& program : programs) {
        if (TimeStart(program) < 0) {
            std::fprintf(stderr, "no window from %ls\n", program.c_str());
            return 1;
        }
    }
    for (int round = 1; round <= rounds; ++round) {
        std::vector<std::vector<double>> times(programs.size());
        for (int start = 0; start < starts; ++start) {
            for (size_t i = 0; i < programs.size(); ++i) {
                const size_t which = start % 2 ? programs.size() - 1 - i : i;
                const double t = TimeStart(programs[which]);
                if (t < 0) {
                    std::fprintf(stderr, "no window from %ls\n", programs[which].c_str());
                    return 1;
                }
                times[which].push_back(t);
            }
        }
        const double floor = Median(times.back());
        std::printf("round %d:", round);
        for (const auto& program : times)
            std::printf(" %.1f ms", Median(program));
        for (size_t i = 0; i + 1 < programs.size(); ++i)
            std::printf(" ratio %.3f", Median(times[i]) / floor);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
