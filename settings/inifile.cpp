#include "settings/inifile.h"

#include "base/errors.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include "settings/winfiles.h"

#include <cwchar>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A settings file is a few lines; anything this big is not one, and reading it
// whole could exhaust memory.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

struct Line {
    size_t begin = 0;   // first byte
    size_t end = 0;     // end of the text, before "\r\n" or "\n"
    size_t next = 0;    // first byte of the following line
    bool ended = false; // has a line break
};

// Walks the lines of a text; every byte belongs to exactly one line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {
        if (text_.starts_with(kBom))
            pos_ = kBom.size();
    }

    bool Next(Line& line) {
        if (pos_ >= text_.size())
            return false;
        line.begin = pos_;
        const size_t brk = text_.find_first_of("\r\n", pos_);
        if (brk == std::string_view::npos || (text_[brk] == '\r' && brk + 1 == text_.size())) {
            // A "\r" as the very last byte is the start of a line break that
            // an edit completes; it is not part of the line.
            line.end = brk == std::string_view::npos ? text_.size() : brk;
            line.next = text_.size();
            line.ended = false;
        } else {
            // "\r\n", "\n", or a "\r" alone, as the profile API ends lines.
            line.end = brk;
            line.next = (text_[brk] == '\r' && text_[brk + 1] == '\n') ? brk + 2 : brk + 1;
            line.ended = true;
        }
        pos_ = line.next;
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

enum class LineKind { Other, Section, Key };

struct LineParts {
    LineKind kind = LineKind::Other;
    std::string_view name; // section or key name, trimmed
    bool hasValue = false; // key line with "="
    size_t valueBegin = 0; // trimmed value, as offsets into the text
    size_t valueEnd = 0;
};

LineParts Classify(std::string_view text, const Line& line) {
    LineParts parts;
    const std::string_view whole = text.substr(line.begin, line.end - line.begin);
    const std::string_view s = TrimLeft(whole);
    if (s.empty() || s.front() == ';')
        return parts;
    // The name runs to the last "]"; without one the line is a key line.
    if (const size_t close = s.rfind(']'); s.front() == '[' && close != std::string_view::npos) {
        parts.kind = LineKind::Section;
        parts.name = Trim(s.substr(1, close - 1));
        return parts;
    }
    parts.kind = LineKind::Key;
    const size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
        parts.name = Trim(s);
        return parts;
    }
    parts.name = Trim(s.substr(0, eq));
    const std::string_view value = Trim(s.substr(eq + 1));
    parts.hasValue = true;
    parts.valueBegin = static_cast<size_t>(value.data() - text.data());
    parts.valueEnd = parts.valueBegin + value.size();
    return parts;
}

// The text's first "\r\n" or "\n", or the platform's when it has none. A
// lone "\r" ends a line when reading, but added lines never use one.
std::string_view LineEnding(std::string_view text) {
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
#if defined(_WIN32)
        return "\r\n";
#else
        return "\n";
#endif
    }
    return (nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

// The bytes that end an unterminated last line: a dangling "\r" only lacks
// its "\n".
std::string_view BreakAfter(std::string_view text, std::string_view eol) {
    return text.ends_with('\r') ? std::string_view("\n") : eol;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The system would take the path as ending at its first NUL, a file of
// another name.
bool NamesNoFile(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

} // namespace

std::string FindIniValue(std::string_view content, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    LineReader reader(content);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        const LineParts parts = Classify(content, line);
        if (parts.kind == LineKind::Section) {
            if (inSection)
                return {}; // only the first section of the name counts
            inSection = SameName(parts.name, section);
        } else if (inSection && parts.kind == LineKind::Key && SameName(parts.name, key)) {
            if (!parts.hasValue)
                return {};
            std::string_view value =
                content.substr(parts.valueBegin, parts.valueEnd - parts.valueBegin);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(value.substr(0, kIniMaxValueLength));
        }
    }
    return {};
}

std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || section.find(']') != std::string_view::npos || HasLineBreak(section))
        throw std::invalid_argument("INI section name cannot be stored");
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == ';' ||
        key.front() == '[' || HasLineBreak(key))
        throw std::invalid_argument("INI key name cannot be stored");
    if (HasLineBreak(value))
        throw std::invalid_argument("INI value cannot be stored");

    const std::string_view eol = LineEnding(content);
    std::string result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    LineReader reader(content);
    Line line;
    bool inSection = false;
    std::optional<Line> anchor; // line after which a missing key goes
    while (reader.Next(line)) {
        const LineParts parts = Classify(content, line);
        if (parts.kind == LineKind::Section) {
            if (inSection)
                break;
            if (!anchor && SameName(parts.name, section)) {
                inSection = true;
                anchor = line;
            }
        } else if (inSection && parts.kind == LineKind::Key) {
            if (SameName(parts.name, key)) {
                const size_t from = parts.hasValue ? parts.valueBegin : line.end;
                const size_t to = parts.hasValue ? parts.valueEnd : line.end;
                result.append(content.substr(0, from));
                if (!parts.hasValue)
                    result += '=';
                result.append(value);
                result.append(content.substr(to));
                return result;
            }
            anchor = line;
        }
    }

    if (anchor) {
        result.append(content.substr(0, anchor->next));
        if (anchor->ended) {
            result.append(key).append("=").append(value).append(eol);
        } else {
            // The last line of the text had no line break: separate, and keep
            // the text ending without one.
            result.append(BreakAfter(content, eol)).append(key).append("=").append(value);
        }
        result.append(content.substr(anchor->next));
        return result;
    }

    result.append(content);
    const bool ended = content.empty() || content == kBom || content.back() == '\n';
    if (!ended)
        result.append(BreakAfter(content, eol));
    result.append("[").append(section).append("]").append(eol);
    result.append(key).append("=").append(value);
    if (ended)
        result.append(eol);
    return result;
}

namespace {

constexpr std::string_view kBomLE = "\xFF\xFE";
constexpr std::string_view kBomBE = "\xFE\xFF";

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The next code point of a UTF-8 text at pos, surrogates allowed (they stand
// for lone code units); advances pos.
std::uint32_t NextCodePoint(std::string_view text, size_t& pos) {
    const auto bad = [] { return std::invalid_argument("INI text is not UTF-8"); };
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        throw bad();
    }
    if (text.size() - pos < length)
        throw bad();
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            throw bad();
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF)
        throw bad();
    pos += length;
    return cp;
}

} // namespace

IniFileText DecodeIniFile(std::string_view bytes) {
    IniFileText file;
    const bool little = bytes.starts_with(kBomLE);
    if (!little && !bytes.starts_with(kBomBE)) {
        file.text = bytes;
        return file;
    }
    file.encoding = little ? IniFileText::Encoding::Utf16LE : IniFileText::Encoding::Utf16BE;
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) {
        file.tail = bytes.back();
        bytes.remove_suffix(1);
    }
    const auto unitAt = [&bytes, little](size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return little ? std::uint32_t(first | (second << 8)) : std::uint32_t((first << 8) | second);
    };
    const size_t units = bytes.size() / 2;
    file.text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            AppendUtf8(file.text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(file.text, unit);
        }
    }
    return file;
}

std::string EncodeIniFile(const IniFileText& file) {
    if (file.encoding == IniFileText::Encoding::Bytes)
        return file.text + file.tail;
    const bool little = file.encoding == IniFileText::Encoding::Utf16LE;
    std::string bytes(little ? kBomLE : kBomBE);
    bytes.reserve(2 + 2 * file.text.size() + file.tail.size());
    const auto append = [&bytes, little](std::uint32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    };
    for (size_t pos = 0; pos < file.text.size();) {
        const std::uint32_t cp = NextCodePoint(file.text, pos);
        if (cp >= 0x10000) {
            append(0xD800 + ((cp - 0x10000) >> 10));
            append(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            append(cp);
        }
    }
    return bytes + file.tail;
}

#if defined(_WIN32)

namespace {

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

enum class FileState { Read, Missing, Unusable };

FileState ReadWholeFile(const std::wstring& path, std::string& out) {
    out.clear();
    Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? FileState::Missing : FileState::Unusable;
    }
    LARGE_INTEGER size;
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > kMaxFileSize)
        return FileState::Unusable;
    out.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), out.data() + done, static_cast<DWORD>(out.size() - done), &got,
                      nullptr))
            return FileState::Unusable;
        if (got == 0)
            break;
        done += got;
    }
    out.resize(done);
    return FileState::Read;
}

// A new file beside target, named after it, that no one else is using; its
// name is returned empty when none could be made.
std::wstring CreateSibling(const std::wstring& target, const wchar_t* kind, HANDLE* opened) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        wchar_t suffix[64];
        std::swprintf(suffix, 64, L".%s-%lx-%x", kind, GetCurrentProcessId(),
                      (GetTickCount() << 8) ^ ++counter);
        const std::wstring name = target + suffix;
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

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key) {
    std::string content;
    if (NamesNoFile(path) || ReadWholeFile(WideFromUtf8(path), content) != FileState::Read)
        return {};
    return FindIniValue(DecodeIniFile(content).text, section, key);
}

namespace {

void WriteIniFile(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value) {
    const AppError failure("Unable to write to " + path);
    const std::wstring target = WideFromUtf8(path);
    if (target.empty() || NamesNoFile(path))
        throw failure;
    const DWORD attrs = GetFileAttributesW(target.c_str());
    const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
    // A read-only file is one the user wants kept as it is.
    if (exists && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        throw failure;

    std::string content;
    const FileState state = ReadWholeFile(target, content);
    if (state == FileState::Unusable || (exists && state != FileState::Read))
        throw failure;
    IniFileText file = DecodeIniFile(content);
    file.text = SetIniValue(file.text, section, key, value);
    const std::string updated = EncodeIniFile(file);

    HANDLE opened = INVALID_HANDLE_VALUE;
    const std::wstring temp = CreateSibling(target, L"new", &opened);
    if (temp.empty())
        throw failure;
    bool ok = false;
    {
        const Handle file(opened);
        DWORD written = 0;
        ok = WriteFile(file.get(), updated.data(), static_cast<DWORD>(updated.size()), &written,
                       nullptr) &&
             written == updated.size() && FlushFileBuffers(file.get());
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        throw failure;
    }
    if (!exists) {
        // Fails, leaving nothing changed, if the file appeared meanwhile.
        if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            DeleteFileW(temp.c_str());
            throw failure;
        }
        return;
    }
    // ReplaceFileW keeps the old file's security descriptor and, on Windows,
    // its attributes; Wine's does not carry the attributes, so they are set
    // on the new text first. Given a backup name, a failure half-way leaves the old text there
    // instead of nowhere, and it is put back.
    SetFileAttributesW(temp.c_str(),
                       attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    const std::wstring backup = CreateSibling(target, L"old", nullptr);
    if (backup.empty()) {
        DeleteFileW(temp.c_str());
        throw failure;
    }
    ok = ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr);
    if (!ok && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(backup.c_str());
    DeleteFileW(temp.c_str());
    if (!ok)
        throw failure;
}

} // namespace

#else

namespace {

enum class FileState { Read, Missing, Unusable };

// Opens without blocking (a FIFO would otherwise wait for a writer) and reads
// only regular files of sane size.
FileState ReadWholeFile(const std::string& path, std::string& out, struct stat* info = nullptr) {
    out.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? FileState::Missing : FileState::Unusable;
    struct stat st;
    FileState state = FileState::Unusable;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) <= kMaxFileSize) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        state = FileState::Read;
        // The size may change under us; never read past the limit.
        for (;;) {
            if (done == out.size()) {
                if (out.size() >= kMaxFileSize + 1)
                    break;
                out.resize(std::min(out.size() + 4096, kMaxFileSize + 1));
            }
            const ssize_t n = read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                state = FileState::Unusable;
                break;
            }
            if (n == 0)
                break;
            done += static_cast<size_t>(n);
        }
        out.resize(done);
        if (done > kMaxFileSize)
            state = FileState::Unusable;
        if (info)
            *info = st;
    }
    close(fd);
    if (state != FileState::Read)
        out.clear();
    return state;
}

// Whether the kernel's protected-symlinks rule lets us follow the link at
// path: we own it, or its folder is not both sticky and world-writable, or
// the folder's owner owns the link too.
bool MayFollowLink(const std::string& path, const struct stat& link) {
    if (link.st_uid == geteuid())
        return true;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0 ? "/"
                                            : path.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return false;
    if ((st.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return st.st_uid == link.st_uid;
}

// The file a path finally names, following symlinks, so that saving through a
// link updates its target instead of replacing the link with a plain file.
// Resolving links ourselves bypasses the kernel's protection against links
// planted by other users, so its rule is applied here; nullopt when a link
// may not be followed.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (!MayFollowLink(path, st))
            return std::nullopt;
        std::string target(256, '\0');
        for (;;) {
            const ssize_t n = readlink(path.c_str(), target.data(), target.size());
            if (n < 0)
                return std::nullopt;
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (target.empty())
            return std::nullopt;
        if (target.front() != '/') {
            const size_t slash = path.rfind('/');
            target.insert(0,
                          slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        }
        path = std::move(target);
    }
    return std::nullopt; // a loop
}

mode_t CurrentUmask() {
    // Linux reports it without the race of setting and restoring it.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Removes the temporary file unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
    ~TempFile() {
        if (fd_ >= 0)
            close(fd_);
        if (!name_.empty())
            unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return close(fd) == 0;
    }
    void Keep() { name_.clear(); }

private:
    std::string name_;
    int fd_;
};

void WriteIniFile(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value) {
    const auto fail = [&path]() { return AppError("Unable to write to " + path); };
    if (path.empty() || NamesNoFile(path))
        throw fail();
    const std::optional<std::string> resolved = FollowLinks(path);
    if (!resolved)
        throw fail();
    const std::string& target = *resolved;

    std::string content;
    struct stat old {};
    const FileState state = ReadWholeFile(target, content, &old);
    if (state == FileState::Unusable)
        throw fail();
    const bool exists = state == FileState::Read;
    // access() lets root through; the mode bits say whether the user meant the
    // file to stay as it is.
    if (exists && (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 ||
                   (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        throw fail();

    IniFileText file = DecodeIniFile(content);
    file.text = SetIniValue(file.text, section, key, value);
    const std::string updated = EncodeIniFile(file);

    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = dir + "." + base + ".XXXXXX";
    // Close-on-exec from the start: a child started meanwhile must not inherit it.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw fail();
    TempFile temp(pattern, fd);

    if (exists) {
        // Ownership only changes when we may (root); the mode always follows.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: keep our own, which is fine for our file.
        }
        if (fchmod(fd, old.st_mode & 07777) != 0)
            throw fail();
    } else if (fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
        throw fail();
    }

    if (!WriteAll(fd, updated) || fsync(fd) != 0 || !temp.Close())
        throw fail();
    if (rename(temp.name().c_str(), target.c_str()) != 0)
        throw fail();
    temp.Keep();

    // Make the rename itself durable; the new text is already in place, so a
    // failure here is not worth reporting.
    const int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}

} // namespace

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key) {
    std::string content;
    if (NamesNoFile(path) || ReadWholeFile(path, content) != FileState::Read)
        return {};
    return FindIniValue(DecodeIniFile(content).text, section, key);
}

#endif

void WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    try {
        WriteIniFile(path, section, key, value);
    } catch (const AppError&) {
        throw;
    } catch (...) {
        // A name or value the file cannot hold, or no memory left.
        throw AppError("Unable to write to " + path);
    }
}
