#include "settings/filestore.h"

// Built for Windows only (settings/CMakeLists.txt); the guard keeps tools
// that read every source, such as the lint, from tripping over <windows.h>.
#if defined(_WIN32)

#include "settings/placementfacts.h"
#include "settings/utf16.h"

#include <windows.h>

#include <cwchar>

namespace {

bool NamesNoFile(std::string_view path) {
    return path.empty() || path.find('\0') != std::string_view::npos;
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid())
            CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    [[nodiscard]] bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

FileRead ReadWide(const std::wstring& path, std::string& out) {
    out.clear();
    Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? FileRead::Missing : FileRead::Unusable;
    }
    LARGE_INTEGER size;
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > kMaxSettingsFileSize)
        return FileRead::Unusable;
    out.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), out.data() + done, static_cast<DWORD>(out.size() - done), &got,
                      nullptr)) {
            out.clear();
            return FileRead::Unusable;
        }
        if (got == 0)
            break;
        done += got;
    }
    out.resize(done);
    return FileRead::Read;
}

// A new file beside target that no one else is using, its name short enough
// to fit wherever target's fits; returned empty when none could be made.
std::wstring CreateSibling(const std::wstring& target, const wchar_t* kind, HANDLE* opened) {
    static unsigned counter = 0;
    const size_t sep = target.find_last_of(L"\\/:");
    std::wstring folder;
    if (sep != std::wstring::npos)
        folder = target.substr(0, sep + 1);
    for (int attempt = 0; attempt < 64; ++attempt) {
        wchar_t suffix[64];
        std::swprintf(suffix, 64, L".belvano-%s-%lx-%x", kind, GetCurrentProcessId(),
                      (GetTickCount() << 8) ^ ++counter);
        std::wstring name = folder + suffix;
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            if (opened)
                *opened = h;
            else
                CloseHandle(h);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

} // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    const std::wstring wide = WideFromUtf8(path);
    if (NamesNoFile(path) || wide.empty())
        return FileRead::Unusable;
    return ReadWide(wide, out);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::wstring target = WideFromUtf8(path);
    if (target.empty() || NamesNoFile(path))
        return false;
    const DWORD attrs = GetFileAttributesW(target.c_str());
    const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
    // A read-only file is one the user wants kept as it is.
    if (exists && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;

    HANDLE opened = INVALID_HANDLE_VALUE;
    const std::wstring temp = CreateSibling(target, L"new", &opened);
    if (temp.empty())
        return false;
    bool ok = false;
    {
        const Handle file(opened);
        DWORD written = 0;
        ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) &&
             written == bytes.size() && FlushFileBuffers(file.get());
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!exists) {
        // Fails, leaving nothing changed, if the file appeared meanwhile.
        if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            DeleteFileW(temp.c_str());
            return false;
        }
        return true;
    }
    // ReplaceFileW keeps the old file's security descriptor and, on Windows,
    // its attributes; Wine's does not carry the attributes, so they are set
    // on the new text first. Given a backup name, a failure half-way leaves
    // the old text there instead of nowhere, and it is put back.
    SetFileAttributesW(temp.c_str(),
                       attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    const std::wstring backup = CreateSibling(target, L"old", nullptr);
    if (backup.empty()) {
        DeleteFileW(temp.c_str());
        return false;
    }
    ok = ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr);
    if (!ok && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(backup.c_str());
    DeleteFileW(temp.c_str());
    return ok;
}

EditOutcome EditFileAtomically(const std::string& path, const FileEdit& edit) {
    std::string content;
    const FileRead state = ReadWholeFile(path, content);
    const std::optional<std::string> bytes = edit(state, content);
    if (!bytes)
        return EditOutcome::Unchanged;
    return ReplaceFileAtomically(path, *bytes) ? EditOutcome::Replaced : EditOutcome::Failed;
}

bool SameFile(const std::string& a, const std::string& b) {
    const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const std::wstring wide = WideFromUtf8(path);
        if (wide.empty() || NamesNoFile(path))
            return false;
        const Handle file(CreateFileW(wide.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.valid() && GetFileInformationByHandle(file.get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION ia;
    BY_HANDLE_FILE_INFORMATION ib;
    return identity(a, ia) && identity(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool PathExists(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty() || NamesNoFile(path))
        return false;
    // The attributes of a link itself, not of its target.
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return false;
    default:
        return true;
    }
}

void CreateParentFolders(const std::string& path) {
    const std::wstring wide = WideFromUtf8(WindowsFolderOf(path));
    if (wide.empty())
        return;
    // Every separator after the first past a drive or share name.
    for (size_t pos = wide.find_first_of(L"\\/", 1); pos != std::wstring::npos;
         pos = wide.find_first_of(L"\\/", pos + 1)) {
        if (pos > 0 && wide[pos - 1] != L':')
            CreateDirectoryW(wide.substr(0, pos).c_str(), nullptr);
    }
    CreateDirectoryW(wide.c_str(), nullptr);
}

#endif
