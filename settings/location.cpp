#include "settings/location.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

char Folded(char c) {
#if defined(_WIN32)
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
#endif
    return c;
}

// The path's parts, without empty and "." parts; whether it starts at a root
// is kept as a leading empty part.
std::vector<std::string> Parts(std::string_view path) {
    std::vector<std::string> parts;
    if (!path.empty() && kSeparators.find(path.front()) != std::string_view::npos)
        parts.emplace_back();
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find_first_of(kSeparators, pos);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (!part.empty() && part != ".") {
            std::string folded;
            for (const char c : part)
                folded += Folded(c);
            parts.push_back(std::move(folded));
        }
        pos = end + 1;
    }
    return parts;
}

bool SameFolder(std::string_view a, std::string_view b) {
    return Parts(a) == Parts(b);
}

} // namespace

bool UseUserStore(const ProgramFolderFacts& facts) {
    if (!facts.writable)
        return true;
    return !facts.folder.empty() && !facts.installFolder.empty() &&
           SameFolder(facts.folder, facts.installFolder);
}

std::string ConfiguredInstallFolder() {
#if defined(BELVANO_INSTALL_BINDIR)
    return BELVANO_INSTALL_BINDIR;
#else
    return {};
#endif
}

#if !defined(_WIN32)

namespace {

// The path with every link resolved, or the path itself when that fails (it
// may not exist, or be too long for the system to resolve).
std::string Resolved(const std::string& path) {
    if (path.empty())
        return path;
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : path;
}

} // namespace

ProgramFolderFacts ProgramFolderFactsOf(const std::string& exePath) {
    ProgramFolderFacts facts;
    const size_t slash = exePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : exePath.substr(0, slash);
    facts.folder = Resolved(folder);
    facts.installFolder = Resolved(ConfiguredInstallFolder());
    facts.writable = access(facts.folder.c_str(), W_OK | X_OK) == 0;
    return facts;
}

#endif
