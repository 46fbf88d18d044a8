#include "settings/placementfacts.h"

// Built for Windows only (settings/CMakeLists.txt); the guard keeps tools
// that read every source, such as the lint, from tripping over <windows.h>.
#if defined(_WIN32)

#include "settings/filestore.h"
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

ProgramFolderFacts ProgramFolderFactsOf(const std::string& exePath,
                                        const std::string& installFolder) {
    std::string folder = WindowsFolderOf(exePath);
    if (folder.ends_with(':'))
        folder += '\\'; // "C:" alone is the current folder of that drive
    ProgramFolderFacts facts;
    // Volume and file index: no spelling of a path tells a subst drive, a
    // junction or Wine's Z: path from the folder it names.
    facts.isInstallFolder = !installFolder.empty() && SameFile(folder, installFolder);
    facts.writable = FolderWritable(folder);
    return facts;
}

IniPlacementFacts GatherPlacementFacts(const std::string& exePath) {
    IniPlacementFacts facts;
    facts.exePath = exePath;
    if (exePath.empty())
        return facts;
    // Windows redirects writes under protected folders only for 32-bit
    // programs without a manifest; this one must choose for itself.
    facts.userStore = UseUserStore(ProgramFolderFactsOf(exePath, WindowsInstallFolder()));
    facts.appData = RoamingAppDataFolder();
    const std::string user = UserIniPath(facts);
    facts.userFileExists =
        !user.empty() && GetFileAttributesW(WideFromUtf8(user).c_str()) != INVALID_FILE_ATTRIBUTES;
    return facts;
}

#endif
