#include "settings/placementfacts.h"

// Built for Windows only (settings/CMakeLists.txt); the guard keeps tools
// that read every source, such as the lint, from tripping over <windows.h>.
#if defined(_WIN32)

#include "settings/filestore.h"
#include "settings/utf16.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace {

// The shell and COM are loaded when a known folder is first asked for, never
// at start-up: shell32 brings shlwapi, shcore and ole32 with it.
std::string KnownFolder(const KNOWNFOLDERID& id) {
    using GetPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    using FreeMemory = void(WINAPI*)(void*);
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    HMODULE com = LoadLibraryW(L"ole32.dll");
    if (!shell || !com)
        return {};
    const auto getPath = reinterpret_cast<GetPath>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    const auto freeMemory =
        reinterpret_cast<FreeMemory>(reinterpret_cast<void*>(GetProcAddress(com, "CoTaskMemFree")));
    if (!getPath || !freeMemory)
        return {};
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(getPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result = Utf8FromWide(path);
    freeMemory(path);
    return result;
}

// Program Files as the system records it, which is where its known folder
// comes from (a 32-bit program reads the 32-bit view: Program Files (x86)).
std::string ProgramFilesFolder() {
    constexpr const wchar_t* kKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey, L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) == ERROR_SUCCESS &&
        bytes > sizeof(wchar_t)) {
        std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey, L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr,
                         value.data(), &bytes) == ERROR_SUCCESS &&
            value[0])
            return Utf8FromWide(value.data());
    }
    return KnownFolder(FOLDERID_ProgramFiles);
}

} // namespace

std::string RoamingAppDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string WindowsInstallFolder() {
    const std::string programFiles = ProgramFilesFolder();
    return programFiles.empty() ? std::string() : programFiles + "\\Belvano";
}

bool FolderWritable(const std::string& folder) {
    const std::wstring dir = WideFromUtf8(folder);
    if (dir.empty())
        return false;
    // The file system's own check of the right to create files there: the
    // folder's access list for this user's token (an administrator's
    // filtered one under UAC), a share's rights, a write-protected medium.
    // Nothing is created.
    const HANDLE handle = CreateFileW(dir.c_str(), FILE_ADD_FILE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool folderThere = GetFileInformationByHandle(handle, &info) &&
                             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    return folderThere;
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
    // A copy that keeps its settings beside itself needs no user folder.
    if (!facts.userStore)
        return facts;
    facts.appData = RoamingAppDataFolder();
    const std::string user = UserIniPath(facts);
    facts.userFileExists =
        !user.empty() && GetFileAttributesW(WideFromUtf8(user).c_str()) != INVALID_FILE_ATTRIBUTES;
    return facts;
}

#endif
