#include "settings/placementfacts.h"

// Built for Windows only (settings/CMakeLists.txt); the guard keeps tools
// that read every source, such as the lint, from tripping over <windows.h>.
#if defined(_WIN32)

#include "settings/utf16.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <cwchar>
#include <vector>

namespace {

std::string KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result = Utf8FromWide(path);
    CoTaskMemFree(path);
    return result;
}

} // namespace

std::string RoamingAppDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string WindowsInstallFolder() {
    const std::string programFiles = KnownFolder(FOLDERID_ProgramFiles);
    return programFiles.empty() ? std::string() : programFiles + "\\Belvano";
}

bool FolderWritable(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    const std::wstring dir = WideFromUtf8(folder);
    if (dir.empty())
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t name[64];
        std::swprintf(name, 64, L"\\.belvano-probe-%lx-%x", GetCurrentProcessId(),
                      counter.fetch_add(1));
        const HANDLE probe =
            CreateFileW((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

std::string WindowsFolderOf(const std::string& path) {
    const size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? std::string(".") : path.substr(0, sep);
}

std::string CanonicalFolder(const std::string& folder) {
    const std::wstring wide = WideFromUtf8(folder);
    if (wide.empty())
        return {};
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0)
            return {};
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    // Short names (PROGRA~1) spell the same folder; the long form is the one
    // to compare. A folder that does not exist keeps its spelling.
    std::wstring longForm(full.size() + 1, L'\0');
    for (;;) {
        const DWORD n =
            GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
        if (n == 0) {
            longForm = full;
            break;
        }
        if (n < longForm.size()) {
            longForm.resize(n);
            break;
        }
        longForm.resize(n);
    }
    if (!longForm.empty())
        CharUpperBuffW(longForm.data(), static_cast<DWORD>(longForm.size()));
    for (wchar_t& c : longForm) {
        if (c == L'\\')
            c = L'/';
    }
    while (longForm.size() > 1 && longForm.back() == L'/')
        longForm.pop_back();
    if (!longForm.starts_with(L'/'))
        longForm.insert(0, 1, L'/');
    return Utf8FromWide(longForm);
}

IniPlacementFacts GatherPlacementFacts(const std::string& exePath) {
    IniPlacementFacts facts;
    facts.exePath = exePath;
    if (exePath.empty())
        return facts;
    // Windows redirects writes under protected folders only for 32-bit
    // programs without a manifest; this one must choose for itself. Folders
    // are compared in the spelling the file system gives them.
    ProgramFolderFacts folderFacts;
    folderFacts.folder = CanonicalFolder(WindowsFolderOf(exePath));
    folderFacts.installFolder = CanonicalFolder(WindowsInstallFolder());
    folderFacts.writable = FolderWritable(WindowsFolderOf(exePath));
    facts.userStore = UseUserStore(folderFacts);
    facts.appData = RoamingAppDataFolder();
    const std::string user = UserIniPath(facts);
    facts.userFileExists =
        !user.empty() && GetFileAttributesW(WideFromUtf8(user).c_str()) != INVALID_FILE_ATTRIBUTES;
    return facts;
}

#endif
