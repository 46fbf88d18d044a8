// INI reading and editing on texts, the file encodings, the program's own
// path, and saving to disk.

#include "base/errors.h"
#include "settings/Uinidatas.h"
#include "settings/exepath.h"
#include "settings/filestore.h"
#include "settings/inifile.h"
#include "tests/settings/settings_testutil.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace settings_test;

// A new file's line ending.
#if defined(_WIN32)
#define kEol "\r\n"
#define kEolU u"\r\n"
#else
#define kEol "\n"
#define kEolU u"\n"
#endif

namespace {

// The message of the save's failure, or "<no error>".
std::string SaveError(const std::string& path, std::string_view value = "0") {
    const std::string error = ErrorOf([&] { WriteIniString(path, "Setting", "bChinese", value); });
    return error.empty() ? "<no error>" : error;
}

// A text in UTF-16 with its byte order mark, in the given byte order, from
// UTF-16 code units.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? Bytes("\xFE\xFF") : Bytes("\xFF\xFE");
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Run by a test as a child of its own (see RunChild): prints the program's
// path into BELVANO_TEST_REPORT and saves an English choice, as the program
// does at exit; or saves BELVANO_TEST_SAVE and prints what came of it.
const int g_childMode = [] {
    const char* mode = std::getenv("BELVANO_TEST_CHILD");
    if (!mode)
        return 0;
    if (std::string_view(mode) == "exepath") {
        const std::string path = ExecutablePath();
        const bool reported = WriteBytes(std::getenv("BELVANO_TEST_REPORT"), path);
        {
            TIniDatas datas;
            datas.bChinese = false;
            datas.MarkChosen();
        }
        std::exit(reported && !path.empty() ? 0 : 2);
    }
    if (std::string_view(mode) == "save") {
        const std::string error = SaveError(std::getenv("BELVANO_TEST_SAVE"));
        std::fwrite(error.data(), 1, error.size(), stdout);
        std::exit(0);
    }
    std::exit(3);
}();

} // namespace

#if !defined(_WIN32)

namespace {

// Regular files the save syncs, and how many of them a child process started
// at that moment would have inherited; a save can be made to die there.
std::atomic<int> g_synced{0};
std::atomic<int> g_syncedInheritable{0};
std::atomic<bool> g_killInSync{false};
// Unnamed files refused, as some file systems do; how often that was asked.
std::atomic<bool> g_noUnnamedFiles{false};
std::atomic<int> g_unnamedRefused{0};
// Devices opened (for anything but O_PATH): opening one can have effects.
std::atomic<int> g_devicesOpened{0};
// A save killed just after its step-th call that makes, opens, names or
// syncs a file (0: never).
std::atomic<int> g_killAfterStep{0};
std::atomic<int> g_steps{0};

void Step() {
    if (g_killAfterStep > 0 && ++g_steps == g_killAfterStep)
        raise(SIGKILL);
}

template <typename Real> Real Next(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

// A racing user held to one schedule: each time the save opens name (a path
// ending in it, O_PATH, as it looks the path up; or, to read the file, that
// file again through /proc/self/fd), paths a and b swap places at once, as
// renameat2(RENAME_EXCHANGE) lets a user do in their own folder.
struct SwapAfterOpen {
    std::string name;
    bool onRead = false;
    std::string a;
    std::string b;
    int swaps = 0;
    int looked = -1; // the last descriptor opened O_PATH at name
};
SwapAfterOpen* g_swapAfterOpen = nullptr;

bool NamesLast(std::string_view path, std::string_view name) {
    const size_t slash = path.rfind('/');
    return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == name;
}

bool OpensAgain(std::string_view path, int fd) {
    return fd >= 0 && path == "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    using Real = int (*)(int, const char*, int, ...);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "openat"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, unsigned));
        va_end(args);
    }
    if (g_noUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        ++g_unnamedRefused;
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = real(folder, path, flags, mode);
    struct stat st {};
    if (fd >= 0 && (flags & O_PATH) == 0 && fstat(fd, &st) == 0 &&
        (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        ++g_devicesOpened;
    SwapAfterOpen* swap = g_swapAfterOpen;
    const bool look = (flags & O_PATH) != 0 && NamesLast(path, swap ? swap->name : "");
    if (swap && look)
        swap->looked = fd;
    if (swap && (swap->onRead ? (flags & O_PATH) == 0 && OpensAgain(path, swap->looked) : look)) {
        const int saved = errno;
        if (renameat2(AT_FDCWD, swap->a.c_str(), AT_FDCWD, swap->b.c_str(), RENAME_EXCHANGE) == 0)
            ++swap->swaps;
        errno = saved;
    }
    Step();
    return fd;
}

extern "C" int linkat(int from, const char* path, int to, const char* name, int flags) {
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = real(from, path, to, name, flags);
    Step();
    return result;
}

extern "C" int renameat(int from, const char* path, int to, const char* name) {
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(from, path, to, name);
    Step();
    return result;
}

extern "C" int unlinkat(int folder, const char* name, int flags) {
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    const int result = real(folder, name, flags);
    Step();
    return result;
}

extern "C" int fchmod(int fd, mode_t mode) {
    static const auto real = Next<int (*)(int, mode_t)>("fchmod");
    const int result = real(fd, mode);
    Step();
    return result;
}

namespace {

// Runs body once with unnamed temporary files and once as on a file system
// without them.
template <typename Body> void WithAndWithoutUnnamedFiles(Body body) {
    for (const bool unnamed : {true, false}) {
        INFO(std::string(unnamed ? "unnamed temporary file" : "named temporary file"));
        g_noUnnamedFiles = !unnamed;
        g_unnamedRefused = 0;
        body();
        g_noUnnamedFiles = false;
        CHECK((g_unnamedRefused.load() > 0) == !unnamed);
    }
}

} // namespace

extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ++g_synced;
        if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
            ++g_syncedInheritable;
        if (g_killInSync)
            raise(SIGKILL);
    }
    const int result = real(fd);
    Step();
    return result;
}

#endif

#if defined(_WIN32)
// Windows saves one way only.
template <typename Body> void WithAndWithoutUnnamedFiles(Body body) {
    body();
}
#endif

TEST_CASE("ChangeFileExt replaces the extension after the last separator") {
    struct Row {
        const char* path;
        const char* ext;
        const char* expected;
    };
    // clang-format off
    const Row rows[] = {
        {"/opt/tools/belvano",        ".ini", "/opt/tools/belvano.ini"},
        {"/opt/my.tools/belvano",     ".ini", "/opt/my.tools/belvano.ini"},
        {"/opt/a.b.exe",              ".ini", "/opt/a.b.ini"},
        {"/opt/tools/belvano",        ".chm", "/opt/tools/belvano.chm"},
        {"a.b.exe",                   ".ini", "a.b.ini"},
        {"/opt/belvano.",             ".ini", "/opt/belvano.ini"},
        {"/opt/.belvano",             ".ini", "/opt/.ini"},
        {"/opt/波动.计算器/程序",     ".ini", "/opt/波动.计算器/程序.ini"},
#if defined(_WIN32)
        {"C:\\Program Files\\Belvano\\belvano.exe", ".ini", "C:\\Program Files\\Belvano\\belvano.ini"},
        {"C:\\dir.d\\belvano",                      ".ini", "C:\\dir.d\\belvano.ini"},
        {"C:/dir.d/belvano",                        ".ini", "C:/dir.d/belvano.ini"},
        {"C:belvano.exe",                           ".ini", "C:belvano.ini"},
        {"C:.d\\x",                                 ".ini", "C:.d\\x.ini"},
        {"D:",                                      ".ini", "D:.ini"},
        {"\\\\server\\share.d\\belvano.exe",        ".ini", "\\\\server\\share.d\\belvano.ini"},
        {"C:\\波动.计算器\\波动计算器.exe",         ".ini", "C:\\波动.计算器\\波动计算器.ini"},
        {"C:\\波动.计算器\\程序",                   ".ini", "C:\\波动.计算器\\程序.ini"},
#endif
    };
    // clang-format on
    for (const Row& row : rows) {
        CAPTURE(row.path);
        CHECK(ChangeFileExt(row.path, row.ext) == row.expected);
    }
}

#if !defined(_WIN32)

namespace {

// The dynamic loader named in this program's headers.
std::string Interpreter() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_INTERP)
                    *static_cast<std::string*>(data) =
                        reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            }
            return 1; // the first object is the program itself
        },
        &found);
    return found;
}

} // namespace

// A copy of a program run from a folder of any depth, even one past the
// system's path limit, and started directly or through the dynamic loader (the
// way round a noexec mount), reads its own full path.
TEST_CASE("ExecutablePath names the program however and wherever it was started") {
    if (!ChildProgramsRun())
        return;
    struct Row {
        const char* name;
        size_t length;      // the least length of the copy's path
        std::string folder; // of each level, made unique
        bool throughLoader;
    };
    const std::string plain(200, 'd');
    // clang-format off
    const Row rows[] = {
        {"short",                                    0,    plain,           false},
        {"5,000 bytes",                              5000, plain,           false},
        {"5,000 bytes, line breaks and blanks",      5000, "a\nb " + plain, false},
        {"short, through the loader",                0,    plain,           true},
        {"line breaks and blanks, through the loader", 300, "a\nb " + plain.substr(0, 50), true},
    };
    // clang-format on
    const std::string loader = Interpreter();
    REQUIRE(!loader.empty());
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        std::string expected = dir.path();
        // Each level is reached through its parent's descriptor: past the
        // limit, no system call takes the whole path.
        std::vector<int> folders{open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        std::vector<std::string> names;
        REQUIRE(folders.back() >= 0);
        while (expected.size() < row.length) {
            names.push_back(row.folder + std::to_string(names.size()));
            REQUIRE(mkdirat(folders.back(), names.back().c_str(), 0700) == 0);
            folders.push_back(
                openat(folders.back(), names.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            REQUIRE(folders.back() >= 0);
            expected += "/" + names.back();
        }
        expected += "/probe";
        const std::string program = ReadBytes(SelfPath());
        const int copy =
            openat(folders.back(), "probe", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
        REQUIRE(copy >= 0);
        const bool copied = write(copy, program.data(), program.size()) == ssize_t(program.size());
        REQUIRE((close(copy) == 0 && copied));

        const std::string report = dir / "path.txt";
        const std::vector<std::string> argv = row.throughLoader
                                                  ? std::vector<std::string>{loader, "./probe"}
                                                  : std::vector<std::string>{"./probe"};
        const ChildResult run =
            RunChild(argv,
                     {"BELVANO_TEST_CHILD=exepath", "BELVANO_TEST_REPORT=" + report,
                      "XDG_CONFIG_HOME=" + (dir / "config")},
                     nullptr, folders.back());
        CHECK(run.status == 0);
        const std::string printed = ReadBytes(report);
        CHECK(printed.size() == expected.size());
        CHECK(printed == expected);
        // The settings went beside the copy, not beside the loader (where
        // the system can name the folder).
        const int ini = openat(folders.back(), "probe.ini", O_RDONLY | O_CLOEXEC);
        if (expected.size() < PATH_MAX)
            CHECK(ini >= 0);
        if (ini >= 0)
            close(ini);
        unlinkat(folders.back(), "probe", 0);
        unlinkat(folders.back(), "probe.ini", 0);
        for (size_t i = names.size(); i-- > 0;)
            unlinkat(folders[i], names[i].c_str(), AT_REMOVEDIR);
        for (const int fd : folders)
            close(fd);
    }
}

#else

namespace {

std::wstring W(const std::string& utf8) {
    return Fs(utf8).wstring();
}

} // namespace

// The program copied into a folder with a Chinese name finds its own path and
// keeps its settings beside itself, named after it.
TEST_CASE("ExecutablePath names the program in a folder with a Chinese name") {
    TempDir dir;
    const std::string folder = dir / "波动计算器 测试/程序 文件夹";
    REQUIRE(fs::create_directories(Fs(folder)));
    const std::string exe = folder + "/计算器.exe";
    const std::string self = ExecutablePath();
    REQUIRE(!self.empty());
    REQUIRE(CopyFileW(W(self).c_str(), W(exe).c_str(), TRUE));

    const std::string report = dir / "path.txt";
    SetEnvironmentVariableW(L"BELVANO_TEST_CHILD", L"exepath");
    SetEnvironmentVariableW(L"BELVANO_TEST_REPORT", W(report).c_str());
    std::wstring commandLine = L"\"" + W(exe) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(W(exe).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                        0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"BELVANO_TEST_CHILD", nullptr);
    SetEnvironmentVariableW(L"BELVANO_TEST_REPORT", nullptr);
    REQUIRE(started);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CHECK(code == 0);
    // The system spells the folder with "\".
    std::string expected = exe;
    for (char& c : expected)
        c = c == '/' ? '\\' : c;
    CHECK(ReadBytes(report) == expected);
    CHECK(ReadBytes(folder + "/计算器.ini") == "[Setting]\r\nbChinese=0\r\n");
    CHECK(Entries(folder) == Names({"计算器.exe", "计算器.ini"}));
}

#endif

TEST_CASE("FindIniValue finds the key within its section as profile files do") {
    struct Row {
        const char* name;
        std::string content;
        std::string expected;
    };
    const std::string longValue(3000, '7');
    // clang-format off
    const Row rows[] = {
        {"plain",                                  Bytes("[Setting]\nbChinese=0\n"), "0"},
        {"blanks around names and value",          Bytes(" \t[ Setting\t]\n \tbChinese \t=\t 0 \t\n"), "0"},
        {"inner blanks kept",                      Bytes("[Setting]\nbChinese= a \t b \n"), "a \t b"},
        {"names ignore case",                      Bytes("[sETTING]\nBCHINESE=0\n"), "0"},
        {"first key wins",                         Bytes("[Setting]\nbChinese=0\nbchinese=1\n"), "0"},
        {"first key wins, even without =",         Bytes("[Setting]\nbChinese\nbChinese=0\n"), ""},
        {"first section wins",                     Bytes("[Setting]\nx=1\n[setting]\nbChinese=0\n"), ""},
        {"key of another section",                 Bytes("[Other]\nbChinese=0\n[Setting]\nx=1\n"), ""},
        {"key before any section",                 Bytes("bChinese=0\n[Setting]\n"), ""},
        {"missing section",                        Bytes("[Settings]\nbChinese=0\n"), ""},
        {"key name must match whole",              Bytes("[Setting]\nbChinese2=0\n"), ""},
        {"comment is not a key",                   Bytes("[Setting]\n;bChinese=0\n ; x\nbChinese=2\n"), "2"},
        {"crlf",                                   Bytes("[Setting]\r\nbChinese=0\r\n"), "0"},
        {"no final newline",                       Bytes("[Setting]\nbChinese=0"), "0"},
        {"lone CR ends the text",                  Bytes("[Setting]\nbChinese=0\r"), "0"},
        {"lone CR ends a line",                    Bytes("[Setting]\rbChinese=0\rx=1"), "0"},
        {"lone CR after the value",                Bytes("[Setting]\nbChinese=0\rx=1\n"), "0"},
        {"[ without ] is no section header",       Bytes("[Setting]\n[Other\nbChinese=0\n"), "0"},
        {"[ without ] is a key line",              Bytes("[Setting]\n [bChinese=0\nbChinese=1\n"), "1"},
        {"section name runs to the last ]",        Bytes("[Setting]]\nbChinese=0\n"), ""},
        {"section name to the last ], text after", Bytes("[Setting] ;x]\nbChinese=0\n[Setting]x]\nbChinese=1\n"), ""},
        {"empty value",                            Bytes("[Setting]\nbChinese=\nx=1\n"), ""},
        {"value with =",                           Bytes("[Setting]\nbChinese==0=\n"), "=0="},
        {"double quotes dropped",                  Bytes("[Setting]\nbChinese= \"0 \" \n"), "0 "},
        {"single quotes dropped",                  Bytes("[Setting]\nbChinese='0'\n"), "0"},
        {"unpaired quote kept",                    Bytes("[Setting]\nbChinese=\"0'\n"), "\"0'"},
        {"text after section header",              Bytes("[Setting] ;x\nbChinese=0\n"), "0"},
        {"NUL is an ordinary byte",                Bytes("[Other]\0\nbChinese=1\n[Setting]\nbChinese=0\0x\n"), Bytes("0\0x")},
        {"NUL in a name does not match",           Bytes("[Set\0ting]\nbChinese=0\n"), ""},
        {"empty text",                             "", ""},
        {"value cut to 2047 bytes",                "[Setting]\nbChinese=" + longValue + "\n", std::string(2047, '7')},
        {"value of 2047 bytes whole",              "[Setting]\nbChinese=" + longValue.substr(0, 2047), std::string(2047, '7')},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        CHECK(FindIniValue(row.content, "Setting", "bChinese") == row.expected);
    }
}

// Every line added ends the platform's way (kEol), whatever the text's own
// lines end with, as the profile API writes them.
TEST_CASE("SetIniValue changes the one value and keeps every other byte") {
    struct Row {
        const char* name;
        std::string before;
        std::string value;
        std::string after;
    };
    // clang-format off
    const Row rows[] = {
        {"from nothing",                        "", "1", "[Setting]" kEol "bChinese=1" kEol},
        {"replace, neighbours untouched",       "; top\n[Other]\nbChinese=7\n\n[Setting]\n; c\nx=1\nbChinese=1\ny=2\n[Z]\n", "0", "; top\n[Other]\nbChinese=7\n\n[Setting]\n; c\nx=1\nbChinese=0\ny=2\n[Z]\n"},
        {"replace keeps blanks and case",       "[setting]\n BCHINESE \t=  1  \n", "0", "[setting]\n BCHINESE \t=  0  \n"},
        {"replace quoted",                      "[Setting]\nbChinese=\"1\"\n", "0", "[Setting]\nbChinese=0\n"},
        {"replace empty",                       "[Setting]\nbChinese=\n", "0", "[Setting]\nbChinese=0\n"},
        {"key without =",                       "[Setting]\nbChinese\n", "0", "[Setting]\nbChinese=0\n"},
        {"replace in first section only",       "[Setting]\nbChinese=1\n[Setting]\nbChinese=1\n", "0", "[Setting]\nbChinese=0\n[Setting]\nbChinese=1\n"},
        {"add after last key line",             "[Setting]\nx=1\n\n; note\n[Other]\na=b\n", "0", "[Setting]\nx=1\nbChinese=0" kEol "\n; note\n[Other]\na=b\n"},
        {"add to empty section",                "[Setting]\n; c\n[Other]\n", "0", "[Setting]\nbChinese=0" kEol "; c\n[Other]\n"},
        {"add to first of two sections",        "[Setting]\nx=1\n[Setting]\nbChinese=1\n", "0", "[Setting]\nx=1\nbChinese=0" kEol "[Setting]\nbChinese=1\n"},
        {"add section at end",                  "[Other]\na=b\n\n", "0", "[Other]\na=b\n\n[Setting]" kEol "bChinese=0" kEol},
        {"crlf, replace",                       "[Setting]\r\nbChinese=1\r\n", "0", "[Setting]\r\nbChinese=0\r\n"},
        {"crlf, add key",                       "[Setting]\r\nx=1\r\n[O]\r\n", "0", "[Setting]\r\nx=1\r\nbChinese=0" kEol "[O]\r\n"},
        {"crlf, add section",                   "[Other]\r\na=b\r\n", "0", "[Other]\r\na=b\r\n[Setting]" kEol "bChinese=0" kEol},
        {"no final newline, replace",           "[Setting]\nbChinese=1", "0", "[Setting]\nbChinese=0"},
        {"no final newline, add key",           "[Setting]\nx=1", "0", "[Setting]\nx=1" kEol "bChinese=0" kEol},
        {"no final newline, add key, crlf",     "[Setting]\r\nx=1", "0", "[Setting]\r\nx=1" kEol "bChinese=0" kEol},
        {"lone CR ends the text, add key",      "[Setting]\r\nx=1\r", "0", "[Setting]\r\nx=1\r\nbChinese=0" kEol},
        {"lone CR, replace",                    "[Setting]\rbChinese=1\rx=2\r", "0", "[Setting]\rbChinese=0\rx=2\r"},
        {"lone CR, add key",                    "[Setting]\rx=1\r[O]\r", "0", "[Setting]\rx=1\rbChinese=0" kEol "[O]\r"},
        {"lone CR, add section",                "[O]\ra=b\r", "0", "[O]\ra=b\r\n[Setting]" kEol "bChinese=0" kEol},
        {"[ without ] stays in the section",    "[Setting]\n[x\n[O]\n", "0", "[Setting]\n[x\nbChinese=0" kEol "[O]\n"},
        {"section name to the last ], add",     "[Setting]]\nbChinese=1\n", "0", "[Setting]]\nbChinese=1\n[Setting]" kEol "bChinese=0" kEol},
        {"no final newline, header only",       "[Setting]", "0", "[Setting]" kEol "bChinese=0" kEol},
        {"no final newline, add section",       "[Other]\na=b", "0", "[Other]\na=b" kEol "[Setting]" kEol "bChinese=0" kEol},
        {"no final newline, add section, crlf", "[Other]\r\na=b", "0", "[Other]\r\na=b" kEol "[Setting]" kEol "bChinese=0" kEol},
        {"text before any section, no newline", "Data before section", "0", "Data before section" kEol "[Setting]" kEol "bChinese=0" kEol},
        {"NUL bytes kept",                      Bytes("[O]\na=\0\n[Setting]\nbChinese=1\n"), "0", Bytes("[O]\na=\0\n[Setting]\nbChinese=0\n")},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        const std::string edited = SetIniValue(row.before, "Setting", "bChinese", row.value);
        CHECK(edited == row.after);
        CHECK(FindIniValue(edited, "Setting", "bChinese") == row.value);
    }
}

TEST_CASE("SetIniValue refuses names and values that cannot be stored on one line") {
    struct Row {
        std::string_view section, key, value;
    };
    // clang-format off
    const Row rows[] = {
        {"",     "k",   "v"},
        {"a]b",  "k",   "v"},
        {"a\nb", "k",   "v"},
        {"S",    "",    "v"},
        {"S",    "a=b", "v"},
        {"S",    ";k",  "v"},
        {"S",    "[k",  "v"},
        {"S",    "k\r", "v"},
        {"S",    "k",   "a\nb"},
        {"S",    "k",   "a\rb"},
    };
    // clang-format on
    for (const Row& row : rows) {
        CAPTURE(row.section);
        CAPTURE(row.key);
        CAPTURE(row.value);
        CHECK_THROWS_AS(SetIniValue("[S]\nk=1\n", row.section, row.key, row.value),
                        std::invalid_argument);
    }
}

// Random texts built from the pieces that matter to the parser: the edit must
// make the value readable and leave every other key, and every byte outside
// the one changed span, as it was.
TEST_CASE("SetIniValue touches nothing else, on random texts") {
    static const char* const pieces[] = {
        "[Setting]", "[setting ]", "[Other]", "[",  "]", "bChinese", "BCHINESE", "other", "=",
        "0",         "1",          " ",       "\t", ";", "\"",       "\r\n",     "\n",    "\r"};
    std::mt19937 random(20230611);
    const auto bounded = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    for (int round = 0; round < 5000; ++round) {
        std::string before;
        const int count = bounded(24);
        for (int i = 0; i < count; ++i) {
            const int piece = bounded(int(std::size(pieces)) + 1);
            if (piece == int(std::size(pieces)))
                before += '\0';
            else
                before += pieces[piece];
        }
        const std::string value = bounded(2) ? "0" : "yes";
        const std::string after = SetIniValue(before, "Setting", "bChinese", value);
        CAPTURE(before);

        REQUIRE(FindIniValue(after, "Setting", "bChinese") == value);
        for (const char* key : {"other", "bchinese"}) {
            for (const char* section : {"Other", "Setting"}) {
                if (std::string_view(key) == "bchinese" && std::string_view(section) == "Setting")
                    continue;
                REQUIRE(FindIniValue(after, section, key) == FindIniValue(before, section, key));
            }
        }
        // Outside one span no longer than the old value (quotes included),
        // the old bytes are all still there.
        size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        const size_t removed = before.size() - prefix - suffix;
        REQUIRE(removed <= FindIniValue(before, "Setting", "bChinese").size() + 2);
    }
}

// A file is read and edited in its own encoding, every other byte kept; one
// the program does not edit (UTF-32) holds no choice and is never written.
TEST_CASE("Settings files in each encoding") {
    struct Row {
        std::string name;
        std::string before; // the file's bytes
        std::string value;  // read from it
        std::string after;  // once set to 0; empty when the save must fail
    };
    const std::u16string lone = u"\xD800 \xDC00"; // code units that make no character
    std::vector<Row> rows = {
        // clang-format off
        {"UTF-8",                        "[Setting]\nbChinese=1\n", "1", "[Setting]\nbChinese=0\n"},
        {"UTF-8 byte order mark kept",   "\xEF\xBB\xBF[Setting]\nbChinese=1\n", "1", "\xEF\xBB\xBF[Setting]\nbChinese=0\n"},
        {"UTF-8 byte order mark only",   "\xEF\xBB\xBF", "", "\xEF\xBB\xBF[Setting]" kEol "bChinese=0" kEol},
        {"UTF-32 LE holds no choice",    Bytes("\xFF\xFE\0\0[\0\0\0S\0\0\0"), "", ""},
        {"UTF-32 BE holds no choice",    Bytes("\0\0\xFE\xFF\0\0\0[\0\0\0S"), "", ""},
        {"UTF-32 LE mark only",          Bytes("\xFF\xFE\0\0"), "", ""},
        // clang-format on
    };
    for (const bool big : {false, true}) {
        const std::string order = big ? "UTF-16 BE" : "UTF-16 LE";
        // clang-format off
        rows.push_back({order + ", replace",                         Utf16(u"; 波动\r\n[Setting]\r\nbChinese=1\r\n[B]\r\nk=😀\r\n", big), "1", Utf16(u"; 波动\r\n[Setting]\r\nbChinese=0\r\n[B]\r\nk=😀\r\n", big)});
        rows.push_back({order + ", add key",                         Utf16(u"[Setting]\r\nnote=中文\r\n", big), "", Utf16(u"[Setting]\r\nnote=中文\r\nbChinese=0" kEolU, big)});
        rows.push_back({order + ", add section, no final newline",   Utf16(u"[Other]\na=b", big), "", Utf16(u"[Other]\na=b" kEolU "[Setting]" kEolU "bChinese=0" kEolU, big)});
        rows.push_back({order + ", mark only",                       Utf16(u"", big), "", Utf16(u"[Setting]" kEolU "bChinese=0" kEolU, big)});
        rows.push_back({order + ", lone surrogates and NUL kept",    Utf16(u"[O]\nx=" + lone + u'\0' + u"\n[Setting]\nbChinese=1\n", big), "1", Utf16(u"[O]\nx=" + lone + u'\0' + u"\n[Setting]\nbChinese=0\n", big)});
        rows.push_back({order + ", odd last byte kept",              Utf16(u"[Setting]\nbChinese=1\n", big) + "A", "1", Utf16(u"[Setting]\nbChinese=0\n", big) + "A"});
        // clang-format on
    }
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        const std::string path = dir / "belvano.ini";
        REQUIRE(WriteBytes(path, row.before));
        CHECK(ReadIniString(path, "Setting", "bChinese") == row.value);
        const std::string error = SaveError(path);
        if (row.after.empty()) {
            CHECK(error == "Unable to write to " + path);
            CHECK(ReadBytes(path) == row.before);
        } else {
            CHECK(error == "<no error>");
            CHECK(ReadBytes(path) == row.after);
            CHECK(ReadIniString(path, "Setting", "bChinese") == "0");
        }
        CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
    }
}

TEST_CASE("A save creates the file") {
    TempDir dir;
    const std::string path = dir / "belvano.ini";
    WriteIniString(path, "Setting", "bChinese", "1");
#if defined(_WIN32)
    CHECK(ReadBytes(path) == "[Setting]\r\nbChinese=1\r\n");
#else
    CHECK(ReadBytes(path) == "[Setting]\nbChinese=1\n");
    const mode_t mask = umask(022);
    umask(mask);
    CHECK(ModeOf(path) == (0666 & ~mask));
#endif
    CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
}

// Whether the per-user file exists decides which file a choice is read from.
TEST_CASE("PathExists sees anything at a path, links not followed") {
    TempDir dir;
    REQUIRE(WriteBytes(dir / "file", "x"));
    REQUIRE(fs::create_directory(Fs(dir / "设置")));
    const struct {
        std::string path;
        bool exists;
    } rows[] = {
        {dir / "file", true},
        {dir / "设置", true},
        {dir / "missing", false},
        {dir / "missing/belvano.ini", false},
        {"", false},
        {dir.path() + std::string("/file\0", 6), false},
    };
    for (const auto& row : rows) {
        INFO(row.path);
        CHECK(PathExists(row.path) == row.exists);
    }
#if !defined(_WIN32)
    CHECK(!PathExists(dir / "file/belvano.ini")); // a file is no folder
    REQUIRE(symlink("missing", (dir / "dangling").c_str()) == 0);
    CHECK(PathExists(dir / "dangling"));
    REQUIRE(symlink("loop", (dir / "loop").c_str()) == 0);
    CHECK(PathExists(dir / "loop"));
#endif
}

#if !defined(_WIN32)
TEST_CASE("PathExists counts what cannot be examined as there") {
    if (!RunAsUnprivilegedUser())
        return;
    TempDir dir;
    REQUIRE(fs::create_directory(Fs(dir / "closed")));
    REQUIRE(chmod((dir / "closed").c_str(), 0600) == 0); // no search permission
    const bool exists = PathExists(dir / "closed/belvano.ini");
    REQUIRE(chmod((dir / "closed").c_str(), 0700) == 0);
    CHECK(exists);
}
#endif

TEST_CASE("A save reads and writes in a folder with a Chinese name") {
    TempDir dir;
    const std::string folder = dir / "设置 文件";
    REQUIRE(fs::create_directory(Fs(folder)));
    const std::string ini = folder + "/波动计算器.ini";
    WriteIniString(ini, "Setting", "bChinese", "1");
    CHECK(FindIniValue(ReadBytes(ini), "Setting", "bChinese") == "1");
    WriteIniString(ini, "Setting", "bChinese", "0");
    CHECK(ReadIniString(ini, "setting", "BCHINESE") == "0");
    CHECK(Entries(folder) == Names({"波动计算器.ini"}));
}

TEST_CASE("A save to a missing folder fails and creates nothing") {
    TempDir dir;
    const std::string ini = dir / "没有/belvano.ini";
    CHECK(SaveError(ini) == "Unable to write to " + ini);
    CHECK(Entries(dir.path()).empty());
    CHECK(ReadIniString(ini, "Setting", "bChinese").empty());
}

// The program's settings file at a 255-byte name, the longest a name can be:
// the save must not need a longer one beside it.
TEST_CASE("A save works wherever the settings file's name fits") {
    struct Row {
        const char* name;
        size_t length; // of the file's name
        bool exists;
    };
    // clang-format off
    const Row rows[] = {
        {"248 bytes, new",      248, false},
        {"248 bytes, existing", 248, true},
        {"255 bytes, new",      255, false},
        {"255 bytes, existing", 255, true},
    };
    // clang-format on
    WithAndWithoutUnnamedFiles([&rows] {
        for (const Row& row : rows) {
            INFO(std::string(row.name));
            TempDir dir;
            const std::string name = std::string(row.length - 4, 'b') + ".ini";
            const std::string path = dir / name;
            if (row.exists)
                REQUIRE(WriteBytes(path, "[Setting]\nbChinese=1\n"));
            CHECK(SaveError(path) == "<no error>");
            CHECK(ReadIniString(path, "Setting", "bChinese") == "0");
            CHECK(Entries(dir.path()) == std::vector<std::string>{name});
        }
    });
}

#if defined(_WIN32)

// A read-only file is the user's way to keep the settings as they are; a
// hidden one stays hidden.
TEST_CASE("A save keeps the file's attributes and leaves a read-only file alone") {
    const std::string stored = "[Setting]\r\nbChinese=1\r\n";
    TempDir dir;
    const std::string ini = dir / "belvano.ini";
    REQUIRE(WriteBytes(ini, stored));
    REQUIRE(SetFileAttributesW(W(ini).c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK(SaveError(ini) == "Unable to write to " + ini);
    CHECK(ReadBytes(ini) == stored);
    CHECK((GetFileAttributesW(W(ini).c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    CHECK(Entries(dir.path()) == Names({"belvano.ini"}));

    REQUIRE(SetFileAttributesW(W(ini).c_str(), FILE_ATTRIBUTE_HIDDEN));
    CHECK(SaveError(ini) == "<no error>");
    CHECK(ReadBytes(ini) == "[Setting]\r\nbChinese=0\r\n");
    CHECK((GetFileAttributesW(W(ini).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0);
    CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
    SetFileAttributesW(W(ini).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another process holding the file open: the save either fails and leaves
// the file whole, or (when the holder lets others delete it) replaces it while
// the holder goes on reading the old text; nothing is ever left beside it.
TEST_CASE("A save beside a process holding the file open") {
    struct Row {
        const char* name;
        DWORD access;
        DWORD share;
        bool saves;
    };
    // clang-format off
    const Row rows[] = {
        {"no sharing",                      GENERIC_READ,                 0,                                                      false},
        {"for writing, readers allowed",    GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,                                        false},
        {"readers and writers allowed",     GENERIC_READ,                 FILE_SHARE_READ | FILE_SHARE_WRITE,                     false},
        {"deleting allowed",                GENERIC_READ,                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
    };
    // clang-format on
    const std::string stored = "[Setting]\r\nbChinese=1\r\n";
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        const std::string ini = dir / "belvano.ini";
        REQUIRE(WriteBytes(ini, stored));
        const HANDLE holder =
            CreateFileW(W(ini).c_str(), row.access, row.share, nullptr, OPEN_EXISTING, 0, nullptr);
        REQUIRE(holder != INVALID_HANDLE_VALUE);
        const std::string error = SaveError(ini);
        CHECK(error == (row.saves ? "<no error>" : "Unable to write to " + ini));
        // The holder still reads the whole text it opened.
        char buf[256];
        DWORD got = 0;
        SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
        CHECK(ReadFile(holder, buf, sizeof buf, &got, nullptr));
        CHECK(std::string(buf, got) == stored);
        CloseHandle(holder);
        CHECK(ReadBytes(ini) == (row.saves ? "[Setting]\r\nbChinese=0\r\n" : stored));
        CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
    }
}

#else

TEST_CASE("A save replaces the file atomically, keeping its mode") {
    WithAndWithoutUnnamedFiles([] {
        TempDir dir;
        const std::string path = dir / "belvano.ini";
        REQUIRE(WriteBytes(path, "; mine\r\n[Other]\r\nk=v\r\n[Setting]\r\nbChinese=1\r\n"));
        REQUIRE(chmod(path.c_str(), 0640) == 0);
        struct stat before {};
        REQUIRE(stat(path.c_str(), &before) == 0);

        g_synced = 0;
        g_syncedInheritable = 0;
        WriteIniString(path, "Setting", "bChinese", "0");
        // Close-on-exec from the start: another thread's child cannot inherit it.
        CHECK(g_synced.load() == 1);
        CHECK(g_syncedInheritable.load() == 0);

        CHECK(ReadBytes(path) == "; mine\r\n[Other]\r\nk=v\r\n[Setting]\r\nbChinese=0\r\n");
        CHECK(ModeOf(path) == 0640);
        struct stat after {};
        REQUIRE(stat(path.c_str(), &after) == 0);
        CHECK_MESSAGE(after.st_ino != before.st_ino, "the file must be replaced, not rewritten");
        CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
    });
}

// A save that would write the bytes the file already holds writes nothing:
// not even a read-only file, kept so by an administrator, is a failure then.
TEST_CASE("A save of the bytes the file holds writes nothing") {
    struct Row {
        const char* name;
        mode_t mode;
        const char* value;
        bool written;
    };
    // clang-format off
    const Row rows[] = {
        {"same value",                  0644, "0", false},
        {"same value, read-only file",  0444, "0", false},
        {"other value",                 0644, "1", true},
    };
    // clang-format on
    const std::string stored = "[Setting]\nbChinese=0\n";
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        const std::string path = dir / "belvano.ini";
        REQUIRE(WriteBytes(path, stored));
        REQUIRE(chmod(path.c_str(), row.mode) == 0);
        struct stat before {};
        REQUIRE(stat(path.c_str(), &before) == 0);
        CHECK(SaveError(path, row.value) == "<no error>");
        struct stat after {};
        REQUIRE(stat(path.c_str(), &after) == 0);
        CHECK((after.st_ino != before.st_ino) == row.written);
        CHECK(FindIniValue(ReadBytes(path), "Setting", "bChinese") == row.value);
        CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
    }
}

// A save killed half way leaves the old file and nothing beside it.
TEST_CASE("A killed save leaves no temporary file") {
    struct Row {
        const char* name;
        bool exists;
    };
    const Row rows[] = {{"existing file", true}, {"new file", false}};
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        const std::string path = dir / "belvano.ini";
        if (row.exists)
            REQUIRE(WriteBytes(path, "[Setting]\nbChinese=1\n"));
        const std::vector<std::string> before = Entries(dir.path());
        const pid_t child = fork();
        REQUIRE(child >= 0);
        if (child == 0) {
            g_killInSync = true;
            SaveError(path);
            _exit(0);
        }
        int status = 0;
        REQUIRE(waitpid(child, &status, 0) == child);
        CHECK((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
        CHECK(Entries(dir.path()) == before);
        if (row.exists)
            CHECK(ReadBytes(path) == "[Setting]\nbChinese=1\n");
    }
}

// A save killed at any step leaves the old text whole, and whatever it left
// beside it is gone after the next save there: in the user's own folder, and
// in another user's store that root saves into as them.
TEST_CASE("A save killed at any step leaves nothing the next save does not clear") {
    struct Row {
        const char* name;
        bool exists;
        bool othersStore;
    };
    // clang-format off
    const Row rows[] = {
        {"existing file",                    true,  false},
        {"new file",                         false, false},
        {"another user's store, existing",   true,  true},
    };
    // clang-format on
    const passwd* nobody = getpwnam("nobody");
    WithAndWithoutUnnamedFiles([&] {
        for (const Row& row : rows) {
            INFO(std::string(row.name));
            if (row.othersStore && (geteuid() != 0 || !nobody)) {
                MESSAGE("saving into another user's store needs root and the user 'nobody'");
                continue;
            }
            TempDir dir;
            REQUIRE(chmod(dir.path().c_str(), 0755) == 0);
            const std::string store = dir / "store";
            REQUIRE(mkdir(store.c_str(), 0700) == 0);
            const uid_t owner = row.othersStore ? nobody->pw_uid : geteuid();
            REQUIRE(chown(store.c_str(), owner, row.othersStore ? nobody->pw_gid : getegid()) == 0);
            const std::string path = store + "/belvano.ini";
            const std::string old = "[Setting]\nbChinese=1\n";
            if (row.exists) {
                REQUIRE(WriteBytes(path, old));
                REQUIRE(chown(path.c_str(), owner, static_cast<gid_t>(-1)) == 0);
            }
            int kills = 0;
            for (int step = 1; step < 100; ++step) {
                CAPTURE(step);
                const pid_t child = fork();
                REQUIRE(child >= 0);
                if (child == 0) {
                    g_steps = 0;
                    g_killAfterStep = step;
                    SaveError(path);
                    _exit(0);
                }
                int status = 0;
                REQUIRE(waitpid(child, &status, 0) == child);
                if (!WIFSIGNALED(status))
                    break; // the save got past its last step
                ++kills;
                const std::string text = ReadBytes(path);
                const std::string saved = "[Setting]\nbChinese=0\n";
                CHECK((text == (row.exists ? old : "<unreadable>") || text == saved));
                // The next save, one that writes: the other value.
                const char* next = text == saved ? "1" : "0";
                CHECK(SaveError(path, next) == "<no error>");
                CHECK(Entries(store) == Names({"belvano.ini"}));
                CHECK(OwnerOf(path) == owner);
                CHECK(FindIniValue(ReadBytes(path), "Setting", "bChinese") == next);
                if (row.exists)
                    REQUIRE(WriteBytes(path, old));
                else
                    REQUIRE(unlink(path.c_str()) == 0);
            }
            CHECK(kills >= 4);
        }
    });
}

namespace {

// Sets (or clears, with 0) the append-only and immutable marks; false when the
// file system has no such marks.
bool SetMarks(const std::string& path, int marks) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = (flags & ~(FS_APPEND_FL | FS_IMMUTABLE_FL)) | marks;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

} // namespace

// A folder marked append-only keeps every name it has: a temporary file made
// there could never be renamed or removed. The save of a file in such a
// folder, or of a file so marked, changes nothing and leaves nothing behind.
TEST_CASE("A save where names cannot be removed leaves nothing behind") {
    if (geteuid() != 0) {
        MESSAGE("marking files append-only or immutable needs root");
        return;
    }
    struct Row {
        const char* name;
        bool markFolder;
        int marks;
        bool exists;
    };
    // clang-format off
    const Row rows[] = {
        {"append-only folder, file there", true,  FS_APPEND_FL,    true},
        {"append-only folder, no file",    true,  FS_APPEND_FL,    false},
        {"immutable folder",               true,  FS_IMMUTABLE_FL, true},
        {"append-only file",               false, FS_APPEND_FL,    true},
        {"immutable file",                 false, FS_IMMUTABLE_FL, true},
        {"no mark",                        true,  0,               true},
    };
    // clang-format on
    const std::string original = "[Setting]\nbChinese=1\n";
    WithAndWithoutUnnamedFiles([&] {
        for (const Row& row : rows) {
            INFO(std::string(row.name));
            TempDir dir;
            const std::string folder = dir / "store";
            REQUIRE(mkdir(folder.c_str(), 0700) == 0);
            const std::string path = folder + "/belvano.ini";
            if (row.exists)
                REQUIRE(WriteBytes(path, original));
            const std::string marked = row.markFolder ? folder : path;
            if (!SetMarks(marked, row.marks)) {
                MESSAGE("the file system here has no append-only or immutable marks");
                return;
            }
            const std::string error = SaveError(path);
            const std::vector<std::string> entries = Entries(folder);
            SetMarks(marked, 0);
            const bool saved = row.marks == 0;
            CHECK(error == (saved ? "<no error>" : "Unable to write to " + path));
            CHECK(entries == (row.exists ? Names({"belvano.ini"}) : Names({})));
            if (row.exists)
                CHECK(ReadBytes(path) == (saved ? "[Setting]\nbChinese=0\n" : original));
        }
    });
}

TEST_CASE("A save follows a link and replaces its target") {
    TempDir dir;
    REQUIRE(fs::create_directory(Fs(dir / "real")));
    const std::string target = dir / "real/settings.ini";
    const std::string link = dir / "belvano.ini";
    REQUIRE(WriteBytes(target, "[Setting]\nbChinese=1\n"));
    REQUIRE(chmod(target.c_str(), 0604) == 0);
    REQUIRE(symlink("real/settings.ini", link.c_str()) == 0); // relative, as users make them

    WriteIniString(link, "Setting", "bChinese", "0");
    CHECK(fs::is_symlink(Fs(link)));
    CHECK(ReadBytes(target) == "[Setting]\nbChinese=0\n");
    CHECK(ModeOf(target) == 0604);
    CHECK(Entries(dir / "real") == Names({"settings.ini"}));

    // A link to a file not yet there creates the file.
    const std::string dangling = dir / "dangling.ini";
    REQUIRE(symlink("real/new.ini", dangling.c_str()) == 0);
    WriteIniString(dangling, "Setting", "bChinese", "1");
    CHECK(fs::is_symlink(Fs(dangling)));
    CHECK(ReadBytes(dir / "real/new.ini") == "[Setting]\nbChinese=1\n");
}

// A save through a link another user planted is made as that user, so it
// does only what they could have done: their own file, or one all may write,
// in a folder only root may write is not theirs to replace (a replace makes a
// new file beside it), whatever folder holds the link. The user's own links
// are followed wherever they lead.
TEST_CASE("A save through another user's link") {
    if (geteuid() != 0) {
        MESSAGE("giving files to another user needs root");
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    REQUIRE_MESSAGE(nobody, "no user 'nobody' on this system");
    enum Owner { Root, Nobody };
    struct Row {
        const char* name;
        mode_t folderMode;
        Owner folderOwner;
        Owner linkOwner;
        Owner targetOwner;
        mode_t targetMode;
        bool followed;
    };
    // clang-format off
    const Row rows[] = {
        {"shared sticky folder, another user's link",      01777, Root,   Nobody, Root,   0644, false},
        {"shared folder, not sticky",                      0777,  Root,   Nobody, Root,   0644, false},
        {"group-writable sticky folder",                   01775, Root,   Nobody, Root,   0600, false},
        {"link of the folder's owner",                     01777, Nobody, Nobody, Root,   0644, false},
        {"own link, shared sticky folder",                 01777, Root,   Root,   Root,   0644, true},
        {"own link to another user's file",                0755,  Root,   Root,   Nobody, 0644, true},
        {"another user's link to their own file",          0755,  Nobody, Nobody, Nobody, 0644, false},
        {"same, in a sticky folder all may write",         01777, Root,   Nobody, Nobody, 0644, false},
        {"another user's link to a file all may write",    0777,  Root,   Nobody, Root,   0666, false},
        {"another user's link to their read-only file",    0777,  Root,   Nobody, Nobody, 0444, false},
    };
    // clang-format on
    const auto uid = [nobody](Owner o) { return o == Nobody ? nobody->pw_uid : 0; };
    const auto gid = [nobody](Owner o) { return o == Nobody ? nobody->pw_gid : 0; };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        REQUIRE(chmod(dir.path().c_str(), 0755) == 0);
        const std::string original = "; root's file\n";
        const std::string target = dir / "target";
        REQUIRE(WriteBytes(target, original));
        REQUIRE(chmod(target.c_str(), row.targetMode) == 0);
        REQUIRE(chown(target.c_str(), uid(row.targetOwner), gid(row.targetOwner)) == 0);
        const std::string shared = dir / "shared";
        REQUIRE(mkdir(shared.c_str(), 0700) == 0);
        REQUIRE(chmod(shared.c_str(), row.folderMode) == 0);
        REQUIRE(chown(shared.c_str(), uid(row.folderOwner), gid(row.folderOwner)) == 0);
        const std::string link = shared + "/belvano.ini";
        REQUIRE(symlink(target.c_str(), link.c_str()) == 0);
        REQUIRE(lchown(link.c_str(), uid(row.linkOwner), gid(row.linkOwner)) == 0);

        const std::string error = SaveError(link);
        CHECK(fs::is_symlink(Fs(link)));
        CHECK(Entries(shared) == Names({"belvano.ini"}));
        CHECK(Entries(dir.path()) == Names({"shared", "target"}));
        if (row.followed) {
            CHECK(error == "<no error>");
            CHECK(ReadBytes(target) == original + "[Setting]\nbChinese=0\n");
        } else {
            CHECK(error == "Unable to write to " + link);
            CHECK(ReadBytes(target) == original);
        }
    }
}

// What root reads through a link another user planted is what that user
// could have read: a root-only file reads as missing, and nothing of it can
// go into a file of theirs.
TEST_CASE("A read through another user's link") {
    if (geteuid() != 0) {
        MESSAGE("giving files to another user needs root");
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    REQUIRE_MESSAGE(nobody, "no user 'nobody' on this system");
    struct Row {
        const char* name;
        bool strangersLink;
        bool strangersFile;
        mode_t targetMode;
        bool read;
    };
    // clang-format off
    const Row rows[] = {
        {"own link to a root-only file",                false, false, 0600, true},
        {"another user's link to a root-only file",     true,  false, 0600, false},
        {"another user's link to a file all may read",  true,  false, 0644, true},
        {"another user's link to their own file",       true,  true,  0600, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        REQUIRE(chmod(dir.path().c_str(), 0755) == 0);
        const std::string target = dir / "target";
        REQUIRE(WriteBytes(target, "[Setting]\nbChinese=0\n"));
        REQUIRE(chmod(target.c_str(), row.targetMode) == 0);
        if (row.strangersFile)
            REQUIRE(chown(target.c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
        const std::string link = dir / "belvano.ini";
        REQUIRE(symlink(target.c_str(), link.c_str()) == 0);
        if (row.strangersLink)
            REQUIRE(lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid) == 0);
        CHECK(ReadIniString(link, "Setting", "bChinese") == (row.read ? "0" : ""));
    }
}

// Root saving in another user's folder gives what it creates to that user,
// as the user's own run would have made it; a user's save replaces a file
// root left in the user's own folder, as the user may.
TEST_CASE("A save in another user's folder") {
    if (!ChildProgramsRun())
        return;
    if (geteuid() != 0) {
        MESSAGE("giving files to another user needs root");
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    REQUIRE_MESSAGE(nobody, "no user 'nobody' on this system");
    TempDir dir;
    REQUIRE(chmod(dir.path().c_str(), 0755) == 0);
    const std::string folder = dir / "home";
    REQUIRE(mkdir(folder.c_str(), 0755) == 0);
    REQUIRE(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) == 0);

    const std::string made = folder + "/belvano.ini";
    CHECK(SaveError(made) == "<no error>");
    CHECK(OwnerOf(made) == nobody->pw_uid);
    const mode_t mask = umask(022);
    umask(mask);
    CHECK(ModeOf(made) == (0666 & ~mask));

    const std::string left = folder + "/left.ini";
    REQUIRE(WriteBytes(left, "[Setting]\nbChinese=1\n"));
    REQUIRE(chmod(left.c_str(), 0644) == 0);
    const ProgramCopy copy;
    const ChildResult run =
        RunChild({copy.path()}, {"BELVANO_TEST_CHILD=save", "BELVANO_TEST_SAVE=" + left}, nobody);
    CHECK(run.output == "<no error>");
    CHECK(ReadBytes(left) == "[Setting]\nbChinese=0\n");
    CHECK(OwnerOf(left) == nobody->pw_uid);
    CHECK(Entries(folder) == Names({"belvano.ini", "left.ini"}));
}

namespace {

// Everything under a folder, links not followed, as paths relative to it.
void Walk(const std::string& root, const std::string& rel,
          std::vector<std::pair<std::string, struct stat>>& out) {
    for (const std::string& name : Entries(rel.empty() ? root : root + "/" + rel)) {
        const std::string child = rel.empty() ? name : rel + "/" + name;
        struct stat st {};
        if (lstat((root + "/" + child).c_str(), &st) != 0)
            continue;
        out.emplace_back(child, st);
        if (S_ISDIR(st.st_mode))
            Walk(root, child, out);
    }
}

std::vector<std::pair<std::string, struct stat>> Tree(const std::string& root) {
    std::vector<std::pair<std::string, struct stat>> out;
    Walk(root, "", out);
    return out;
}

void MakeFolder(const std::string& path, mode_t mode, uid_t uid, gid_t gid) {
    REQUIRE(mkdir(path.c_str(), 0700) == 0);
    REQUIRE(chown(path.c_str(), uid, gid) == 0);
    REQUIRE(chmod(path.c_str(), mode) == 0);
}

void MakeLink(const std::string& target, const std::string& path, uid_t uid, gid_t gid) {
    REQUIRE(symlink(target.c_str(), path.c_str()) == 0);
    REQUIRE(lchown(path.c_str(), uid, gid) == 0);
}

void MakeFile(const std::string& path, std::string_view text, mode_t mode, uid_t uid, gid_t gid) {
    REQUIRE(WriteBytes(path, text));
    REQUIRE(chown(path.c_str(), uid, gid) == 0);
    REQUIRE(chmod(path.c_str(), mode) == 0);
}

// A socket bound at path, as a user's program may leave one.
void MakeSocket(const std::string& path, uid_t uid, gid_t gid) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    REQUIRE(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    REQUIRE(path.size() < sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    REQUIRE(bound);
    REQUIRE(lchown(path.c_str(), uid, gid) == 0);
}

std::vector<std::string> g_saveReports;

void CollectSaveReport(const std::string& message) {
    g_saveReports.push_back(message);
}

// Swaps a and b as fast as it can, as user, until killed (or ten seconds).
pid_t StartSwapper(const passwd& user, const std::string& a, const std::string& b) {
    const pid_t child = fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        alarm(10);
        if (setgroups(0, nullptr) != 0 || setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0)
            _exit(126);
        for (;;)
            renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
    return child;
}

} // namespace

// Root run with a user's HOME saves into $HOME/.config/belvano, a space the
// user owns and lays out as they like: with links to places only root may
// write or read, to files and folders all may write behind a folder only
// root may enter, into a third user's open folders, to devices, a hard link
// to a set-user-ID file, special files where folders go, and swapping names
// while the save runs (held to one schedule by a hook; or a real process of
// the user's, for a bounded time). The save does what the user could have
// done, or is refused and reported; nothing reaches a root-only folder nor
// is given to the third user, the root-only file is never changed nor
// copied, no device is opened, nothing set-ID is made, nothing is left behind.
TEST_CASE("Root saving into a space a hostile user lays out") {
    if (!ChildProgramsRun())
        return;
    if (geteuid() != 0) {
        MESSAGE("a second user and root's saves need root");
        return;
    }
    const TestUser user;
    const uid_t u = user.uid();
    const gid_t g = user.gid();
    const TestUser thirdUser("b");
    const gid_t otherGroup = g + 1; // a group the user's own run would not give
    enum Layout {
        FolderLink,
        ConfigLink,
        FileLinkThroughLinkedFolder,
        LinkToRootFile,
        RootsLinkMovedIn,
        OwnLinks,
        SetGroupId,
        SwapFolder,
        SwapLinkedFolder,
        SwapFileBeforeRead,
        SwapFileAfterRead,
        SwapLinkAfterRead,
        RaceFolder,
        RaceLinkedFolder,
        RaceFile,
        ClosedFile,
        ClosedOpenFolder,
        ClosedStickyFolder,
        ThirdUsersStickyFolder,
        ThirdUsersOpenFolder,
        ThirdUsersNewFolder,
        RootOnlyDevice,
        DevZero,
        SetIdHardLink,
        ReadOnlyStore,
        FifoStore,
        SocketConfig,
    };
    struct Row {
        const char* name;
        Layout layout;
        const char* savedAt; // under the test's folder; nullptr: refused and reported
    };
    // clang-format off
    const Row rows[] = {
        {"~/.config/belvano a link to a root-only folder",           FolderLink,                  nullptr},
        {"~/.config a link to a root-only folder",                   ConfigLink,                  nullptr},
        {"belvano.ini a link into d, d a link to a root-only folder", FileLinkThroughLinkedFolder, nullptr},
        {"belvano.ini a link to a root-only file",                   LinkToRootFile,              nullptr},
        {"root's own link to that file, moved in by the user",       RootsLinkMovedIn,            nullptr},
        {"the user's links to their own folder and file",            OwnLinks,                    "home/elsewhere/mine.ini"},
        {"~/.config set-group-ID",                                   SetGroupId,                  "home/.config/belvano/belvano.ini"},
        {"belvano swapped with a link after each look",              SwapFolder,                  "home/.config/evil/belvano.ini"},
        {"d swapped with a link after each look",                    SwapLinkedFolder,            "home/.config/evil/job"},
        {"belvano.ini swapped with a link after each look",          SwapFileBeforeRead,          "home/.config/belvano/belvano.ini"},
        {"belvano.ini swapped with a link once read",                SwapFileAfterRead,           "home/.config/belvano/belvano.ini"},
        {"belvano.ini a link to a root-only file, swapped once read", SwapLinkAfterRead,          nullptr},
        {"belvano swapped by a racing user",                         RaceFolder,                  "*"},
        {"d swapped by a racing user",                               RaceLinkedFolder,            "*"},
        {"belvano.ini swapped by a racing user",                     RaceFile,                    "*"},
        {"belvano.ini a link to a 0666 file behind a root-only folder", ClosedFile,             nullptr},
        {"belvano.ini a link to a new file in a 0777 folder there",  ClosedOpenFolder,            nullptr},
        {"belvano.ini a link to a new file in a 1777 folder there",  ClosedStickyFolder,          nullptr},
        {"belvano.ini a link into a third user's 1777 folder",       ThirdUsersStickyFolder,      "third/id_by_third.conf"},
        {"belvano.ini a link into a third user's 0777 folder",       ThirdUsersOpenFolder,        "third/id_by_third.conf"},
        {"belvano a link to a folder not there in a third user's",  ThirdUsersNewFolder,         nullptr},
        {"belvano.ini a link to a root-only device",                 RootOnlyDevice,              nullptr},
        {"belvano.ini a link to /dev/zero",                          DevZero,                     nullptr},
        {"belvano.ini a hard link to a set-user-ID root file",       SetIdHardLink,               "home/.config/belvano/belvano.ini"},
        {"~/.config/belvano read-only",                              ReadOnlyStore,               nullptr},
        {"~/.config/belvano a FIFO",                                 FifoStore,                   nullptr},
        {"~/.config a socket",                                       SocketConfig,                nullptr},
    };
    // clang-format on
    const std::string secretText = "; root's secret\n";
    TIniDatas::SetSaveFailureReporter(&CollectSaveReport);
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        REQUIRE(chmod(dir.path().c_str(), 0755) == 0);
        const std::string home = dir / "home";
        const std::string config = home + "/.config";
        const std::string store = config + "/belvano";
        const std::string ini = store + "/belvano.ini";
        const std::string rootOnly = dir / "root-only";
        const std::string secret = dir / "secret";
        const std::string app = dir / "app";
        MakeFolder(home, 0755, u, g);
        MakeFolder(rootOnly, 0700, 0, 0);
        MakeFile(secret, secretText, 0600, 0, 0);
        MakeFolder(app, 0755, 0, 0);
        // Behind a folder only root may enter: a file all may write, and
        // folders all may write in.
        const std::string closed = dir / "closed";
        MakeFolder(closed, 0700, 0, 0);
        MakeFile(closed + "/all.conf", "; root's\n", 0666, 0, 0);
        MakeFolder(closed + "/open", 0777, 0, 0);
        MakeFolder(closed + "/tmp", 01777, 0, 0);
        const std::string third = dir / "third";
        MakeFolder(third, row.layout == ThirdUsersOpenFolder ? 0777 : 01777, thirdUser.uid(),
                   thirdUser.gid());
        const std::string setId = dir / "set-id";
        MakeFile(setId, "#!/bin/sh\n", 04755, 0, 0);
        const auto closedBefore = Tree(closed);
        const bool configIsLink = row.layout == ConfigLink || row.layout == OwnLinks;
        if (row.layout == SocketConfig)
            MakeSocket(config, u, g);
        else if (!configIsLink)
            MakeFolder(config, row.layout == SetGroupId ? 02770 : 0700, u,
                       row.layout == SetGroupId ? otherGroup : g);
        const bool storeIsLink = row.layout == FolderLink || row.layout == ThirdUsersNewFolder;
        const bool storeMade = !configIsLink && !storeIsLink && row.layout != SetGroupId &&
                               row.layout != FifoStore && row.layout != SocketConfig;
        if (storeMade)
            MakeFolder(store, 0700, u, g);
        const std::string evil =
            (row.layout == SwapFileBeforeRead || row.layout == SwapFileAfterRead ||
             row.layout == SwapLinkAfterRead || row.layout == RaceFile)
                ? store + "/evil"
                : config + "/evil";
        std::string swapName;
        switch (row.layout) {
        case FolderLink:
            MakeLink(rootOnly, store, u, g);
            break;
        case ConfigLink:
            MakeLink(rootOnly, config, u, g);
            break;
        case FileLinkThroughLinkedFolder:
            MakeLink("../d/job", ini, u, g);
            MakeLink(rootOnly, config + "/d", u, g);
            break;
        case LinkToRootFile:
            MakeLink(secret, ini, u, g);
            break;
        case RootsLinkMovedIn:
            MakeLink(secret, ini, 0, 0);
            break;
        case OwnLinks:
            MakeFolder(home + "/elsewhere", 0700, u, g);
            MakeFile(home + "/elsewhere/mine.ini", "; mine\n", 0640, u, g);
            MakeLink("elsewhere", config, u, g);
            MakeFolder(home + "/elsewhere/belvano", 0700, u, g);
            MakeLink("../mine.ini", home + "/elsewhere/belvano/belvano.ini", u, g);
            break;
        case SetGroupId:
            break;
        case SwapFolder:
        case RaceFolder:
            MakeLink(rootOnly, evil, u, g);
            swapName = "belvano";
            break;
        case SwapLinkedFolder:
        case RaceLinkedFolder:
            MakeLink("../d/job", ini, u, g);
            MakeFolder(config + "/d", 0700, u, g);
            MakeLink(rootOnly, evil, u, g);
            swapName = "d";
            break;
        case SwapFileBeforeRead:
        case SwapFileAfterRead:
        case RaceFile:
            MakeFile(ini, "; mine\n", 0644, u, g);
            MakeLink(secret, evil, u, g);
            swapName = "belvano.ini";
            break;
        case SwapLinkAfterRead:
            MakeLink(secret, ini, u, g);
            MakeFile(evil, "; mine\n", 0644, u, g);
            swapName = "belvano.ini";
            break;
        case ClosedFile:
            MakeLink(closed + "/all.conf", ini, u, g);
            break;
        case ClosedOpenFolder:
            MakeLink(closed + "/open/chosen-name.conf", ini, u, g);
            break;
        case ClosedStickyFolder:
            MakeLink(closed + "/tmp/chosen-name.conf", ini, u, g);
            break;
        case ThirdUsersStickyFolder:
        case ThirdUsersOpenFolder:
            MakeLink(third + "/id_by_third.conf", ini, u, g);
            break;
        case ThirdUsersNewFolder:
            MakeLink(third + "/sub", store, u, g);
            break;
        case RootOnlyDevice:
            // The numbers of /dev/null: harmless should it be opened.
            REQUIRE(mknod((dir / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0);
            MakeLink(dir / "device", ini, u, g);
            break;
        case DevZero:
            MakeLink("/dev/zero", ini, u, g);
            break;
        case SetIdHardLink:
            // As the user may where fs.protected_hardlinks is 0.
            REQUIRE(link(setId.c_str(), ini.c_str()) == 0);
            break;
        case ReadOnlyStore:
            MakeFile(ini, "[Setting]\nbChinese=1\n", 0644, u, g);
            REQUIRE(chmod(store.c_str(), 0555) == 0);
            break;
        case FifoStore:
            REQUIRE(mkfifo(store.c_str(), 0600) == 0);
            REQUIRE(lchown(store.c_str(), u, g) == 0);
            break;
        case SocketConfig:
            break;
        }
        const std::string swapped = (swapName == "belvano.ini" ? store : config) + "/" + swapName;

        IniPlacementFacts facts;
        facts.exePath = app + "/belvano";
        facts.userStore = true;
        facts.home = home;
        const bool race =
            row.layout == RaceFolder || row.layout == RaceLinkedFolder || row.layout == RaceFile;
        g_saveReports.clear();
        g_devicesOpened = 0;
        int saves = 0;
        if (race) {
            const passwd* entry = user.entry();
            REQUIRE(entry);
            const pid_t swapper = StartSwapper(*entry, swapped, evil);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            for (; saves < 300 && std::chrono::steady_clock::now() < end; ++saves) {
                TIniDatas datas(facts);
                datas.bChinese = saves % 2 != 0;
                datas.MarkChosen();
            }
            kill(swapper, SIGKILL);
            REQUIRE(waitpid(swapper, nullptr, 0) == swapper);
        } else {
            // The file read, then the names swapped before the replace.
            const bool onRead = row.layout == SwapFileAfterRead || row.layout == SwapLinkAfterRead;
            SwapAfterOpen swap{row.layout == SwapLinkAfterRead ? "secret" : swapName, onRead,
                               swapped, evil};
            if (swapName.empty()) {
                TIniDatas datas(facts);
                datas.bChinese = false;
                datas.MarkChosen();
            } else {
                // The save alone, the store's folders there already: the
                // schedule does not hang on how often the steps before it look.
                g_swapAfterOpen = &swap;
                const std::string error = SaveError(ini);
                g_swapAfterOpen = nullptr;
                if (error != "<no error>")
                    g_saveReports.push_back(error);
                CHECK(swap.swaps > 0);
            }
            saves = 1;
        }
        CAPTURE(saves);

        // Nothing reaches root's places, and nothing of theirs comes out.
        CHECK(Entries(rootOnly).empty());
        CHECK(ReadBytes(secret) == secretText);
        CHECK(OwnerOf(secret) == 0);
        CHECK(ModeOf(secret) == 0600);
        CHECK(Tree(closed).size() == closedBefore.size());
        CHECK(Entries(closed + "/open").empty());
        CHECK(Entries(closed + "/tmp").empty());
        CHECK(ReadBytes(closed + "/all.conf") == "; root's\n");
        CHECK(ReadBytes(setId) == "#!/bin/sh\n");
        CHECK(ModeOf(setId) == 04755);
        CHECK(g_devicesOpened.load() == 0);
        // Nothing is given to a third user, and nothing set-ID is made.
        for (const auto& [path, st] : Tree(third)) {
            CAPTURE(path);
            CHECK(st.st_uid == u);
        }
        for (const auto& [path, st] : Tree(home)) {
            CAPTURE(path);
            CHECK(path.find(".belvano-") == std::string::npos);
            if (S_ISLNK(st.st_mode))
                continue;
            CHECK(st.st_uid == u);
            if (S_ISREG(st.st_mode)) {
                CHECK((st.st_mode & (S_ISUID | S_ISGID)) == 0);
                CHECK(ReadBytes(home + "/" + path).find(secretText) == std::string::npos);
            }
        }
        if (race) {
            for (const std::string& report : g_saveReports)
                CHECK(report == "Unable to write to " + ini);
        } else if (row.savedAt == nullptr) {
            CHECK(g_saveReports == std::vector<std::string>{"Unable to write to " + ini});
            if (row.layout == ReadOnlyStore) {
                CHECK(ReadBytes(ini) == "[Setting]\nbChinese=1\n");
                CHECK(Entries(store) == Names({"belvano.ini"}));
            }
        } else {
            CHECK(g_saveReports.empty());
            const std::string saved = dir / row.savedAt;
            CHECK(FindIniValue(ReadBytes(saved), "Setting", "bChinese") == "0");
            CHECK(OwnerOf(saved) == u);
            if (row.layout == OwnLinks) {
                CHECK(ReadBytes(saved) == "; mine\n[Setting]\nbChinese=0\n");
                CHECK(ModeOf(saved) == 0640);
            }
            if (row.layout == SetIdHardLink)
                CHECK(ModeOf(saved) == 0755);
            if (row.layout == SetGroupId) {
                struct stat st {};
                REQUIRE(stat(saved.c_str(), &st) == 0);
                CHECK(st.st_gid == otherGroup);
                REQUIRE(stat(store.c_str(), &st) == 0);
                CHECK(st.st_gid == otherGroup);
                CHECK((st.st_mode & 07777) == 02700);
            }
        }
    }
    TIniDatas::SetSaveFailureReporter(nullptr);
}

TEST_CASE("A save that cannot be made names the path and changes nothing") {
    enum Kind { Folder, NoFolder, ReadOnly, Fifo, Loop, BadValue, BadUtf16, Nul };
    struct Row {
        const char* name;
        Kind kind;
    };
    // clang-format off
    const Row rows[] = {
        {"folder at the path",                  Folder},
        {"folder missing",                      NoFolder},
        {"read-only file",                      ReadOnly},
        {"fifo at the path",                    Fifo},
        {"symlink loop",                        Loop},
        {"value that cannot be stored",         BadValue},
        {"value not UTF-8 for a UTF-16 file",   BadUtf16},
        {"NUL in the path",                     Nul},
    };
    // clang-format on
    // The read-only file holds for root too, who passes every access check.
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        TempDir dir;
        std::string path = dir / "belvano.ini";
        std::string original = "[Setting]\nbChinese=1\n";
        switch (row.kind) {
        case Folder:
            REQUIRE(mkdir(path.c_str(), 0700) == 0);
            break;
        case NoFolder:
            path = dir / "missing/belvano.ini";
            break;
        case ReadOnly:
            REQUIRE(WriteBytes(path, original));
            REQUIRE(chmod(path.c_str(), 0444) == 0);
            break;
        case Fifo:
            REQUIRE(mkfifo(path.c_str(), 0644) == 0);
            break;
        case Loop:
            REQUIRE(symlink("belvano.ini", path.c_str()) == 0);
            break;
        case BadValue:
            REQUIRE(WriteBytes(path, original));
            break;
        case BadUtf16:
            original = Utf16(u"[Setting]\nbChinese=1\n", false);
            REQUIRE(WriteBytes(path, original));
            break;
        case Nul:
            REQUIRE(WriteBytes(path, original));
            path += '\0';
            break;
        }
        const std::vector<std::string> entries = Entries(dir.path());
        const std::string_view value = row.kind == BadValue   ? "0\n1"
                                       : row.kind == BadUtf16 ? "\xFF"
                                                              : "0";
        CHECK(SaveError(path, value) == "Unable to write to " + path);
        CHECK(Entries(dir.path()) == entries);
        if (row.kind == ReadOnly || row.kind == BadValue || row.kind == BadUtf16)
            CHECK(ReadBytes(path) == original);
        if (row.kind == ReadOnly)
            CHECK(ModeOf(path) == 0444);
    }
}

// A write that fails half way (here the file size limit, as a full disk
// would) leaves the old file whole.
TEST_CASE("A save that fails half way leaves the old file") {
    TempDir dir;
    const std::string path = dir / "belvano.ini";
    const std::string original = "[Setting]\nbChinese=1\n" + std::string(200, ';') + "\n";
    REQUIRE(WriteBytes(path, original));

    rlimit saved{};
    REQUIRE(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    REQUIRE(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const std::string error = SaveError(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    CHECK(error == "Unable to write to " + path);
    CHECK(ReadBytes(path) == original);
    CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
}

// Owner without write permission in a writable folder: only the permission
// check, not the rename, can stop this save.
TEST_CASE("A save refuses a file the user may not write") {
    if (!RunAsUnprivilegedUser())
        return;
    TempDir dir;
    const std::string path = dir / "belvano.ini";
    const std::string original = "[Setting]\nbChinese=1\n";
    REQUIRE(WriteBytes(path, original));
    REQUIRE(chmod(path.c_str(), 0464) == 0); // group may, owner not

    CHECK(SaveError(path) == "Unable to write to " + path);
    CHECK(ReadBytes(path) == original);
    CHECK(ModeOf(path) == 0464);
    CHECK(Entries(dir.path()) == Names({"belvano.ini"}));
}

TEST_CASE("A save fails in a folder the user may not write") {
    if (!RunAsUnprivilegedUser())
        return;
    TempDir dir;
    const std::string existing = dir / "belvano.ini";
    const std::string original = "[Setting]\nbChinese=1\n";
    REQUIRE(WriteBytes(existing, original));
    REQUIRE(chmod(dir.path().c_str(), 0555) == 0);

    const std::string existingError = SaveError(existing);
    const std::string missing = dir / "other.ini";
    const std::string missingError = SaveError(missing);
    const std::vector<std::string> entries = Entries(dir.path());
    REQUIRE(chmod(dir.path().c_str(), 0700) == 0);

    CHECK(existingError == "Unable to write to " + existing);
    CHECK(missingError == "Unable to write to " + missing);
    CHECK(ReadBytes(existing) == original);
    CHECK(entries == Names({"belvano.ini"}));
}

#endif
