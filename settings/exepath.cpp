#include "settings/exepath.h"

#if defined(_WIN32)
#include "settings/utf16.h"

#include <windows.h>
#elif defined(__APPLE__)
#include <climits>
#include <cstdlib>
#include <mach-o/dyld.h>
#include <vector>
#else
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

#if defined(_WIN32)

std::string ExecutablePath() {
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (n == 0)
            return {};
        if (n < wide.size()) {
            wide.resize(n);
            break;
        }
        // Truncated: long paths can exceed MAX_PATH.
        if (wide.size() >= 32768)
            return {};
        wide.resize(wide.size() * 2);
    }
    return Utf8FromWide(wide);
}

#elif defined(__APPLE__)

std::string ExecutablePath() {
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buf(size + 1, '\0');
    if (_NSGetExecutablePath(buf.data(), &size) != 0)
        return {};
    // The dyld path may hold "..", or a symlink the user started us through.
    char resolved[PATH_MAX];
    if (realpath(buf.data(), resolved))
        return resolved;
    return buf.data();
}

#else

namespace {

struct MappedFile {
    std::string path; // empty when not found
    unsigned long inode = 0;
};

// One line of a file, without its line break; false at the end.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while ((c = std::getc(file)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    return c != EOF || !line.empty();
}

// A number in base at the front of text, taken off it; false if none is there.
bool TakeNumber(std::string_view& text, int base, unsigned long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

// Takes off text the character c, if it starts with it.
bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Takes off text the field at its front and the spaces after it.
void SkipField(std::string_view& text) {
    text.remove_prefix(std::min(text.find(' '), text.size()));
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
}

// The file mapped at address, from the process's memory map, which names
// files whatever their path's length.
MappedFile MappedFileAt(unsigned long address) {
    // stdio, not a stream: a file stream brings up the C++ locale machinery,
    // resident memory the program otherwise never needs.
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return {};
    MappedFile found;
    std::string line;
    while (ReadLine(maps, line)) {
        // "start-end perms offset dev inode    path", read by hand: sscanf
        // would bring libc's scanf code into start-up's memory for this alone.
        unsigned long start = 0;
        unsigned long end = 0;
        unsigned long inode = 0;
        std::string_view rest = line;
        if (!TakeNumber(rest, 16, start) || !TakeChar(rest, '-') || !TakeNumber(rest, 16, end) ||
            !TakeChar(rest, ' ') || address < start || address >= end)
            continue;
        SkipField(rest); // perms
        SkipField(rest); // offset
        SkipField(rest); // dev
        if (!TakeNumber(rest, 10, inode))
            continue;
        const size_t slash = line.find('/', line.size() - rest.size());
        if (slash != std::string::npos) {
            found.path = line.substr(slash);
            found.inode = inode;
            // The one character the kernel escapes here is the line break (a
            // name holding a backslash and "012" itself reads as one too).
            size_t pos = 0;
            while ((pos = found.path.find("\\012", pos)) != std::string::npos)
                found.path.replace(pos, 4, 1, '\n');
        }
        break;
    }
    std::fclose(maps);
    return found;
}

// What /proc/self/exe names, or empty with errno set.
std::string LinkedExecutablePath() {
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return {buf.data(), static_cast<size_t>(n)};
        if (buf.size() >= (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
}

} // namespace

std::string ExecutablePath() {
    std::string path = LinkedExecutablePath();
    // The program's own headers are mapped from its file. Started through
    // the dynamic loader ("ld.so ./belvano", the way round a noexec mount),
    // the kernel ran the loader, which /proc/self/exe then names; a path past
    // the system's limit is named only by the map.
    const MappedFile self = MappedFileAt(getauxval(AT_PHDR));
    struct stat exe;
    if (!self.path.empty() &&
        (path.empty() || stat("/proc/self/exe", &exe) != 0 || exe.st_ino != self.inode))
        path = self.path;
    // Replaced on disk while running (an upgrade): the kernel marks the old
    // inode; the settings still belong beside the new file.
    constexpr std::string_view kDeleted = " (deleted)";
    struct stat st;
    if (path.ends_with(kDeleted) && lstat(path.c_str(), &st) != 0)
        path.resize(path.size() - kDeleted.size());
    return path;
}

#endif

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
#if defined(_WIN32)
    constexpr std::string_view kStops = "\\/:.";
#else
    constexpr std::string_view kStops = "/.";
#endif
    const size_t pos = path.find_last_of(kStops);
    std::string result;
    if (pos != std::string_view::npos && path[pos] == '.')
        result = path.substr(0, pos);
    else
        result = path;
    result += ext;
    return result;
}
