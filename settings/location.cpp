#include "settings/location.h"

#include "settings/exepath.h"

#include <string_view>
#include <vector>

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

namespace {

// The user's folder without the separators it may end in.
std::string WithoutTrailingSeparators(std::string path, std::string_view separators) {
    while (!path.empty() && separators.find(path.back()) != std::string_view::npos)
        path.pop_back();
    return path;
}

constexpr std::string_view kUserFolder = "belvano";

} // namespace

std::string UserIniPath(const IniPlacementFacts& facts) {
    const std::string beside = ChangeFileExt(facts.exePath, ".ini");
#if defined(_WIN32)
    if (!facts.appData || facts.appData->empty())
        return {};
    const std::string name = beside.substr(beside.find_last_of("\\/:") + 1);
    return WithoutTrailingSeparators(*facts.appData, "\\/") + "\\" + std::string(kUserFolder) +
           "\\" + name;
#else
    std::string base;
    // Relative paths are no store: they would name a folder wherever the
    // program was started.
    if (facts.xdgConfigHome && facts.xdgConfigHome->starts_with('/'))
        base = WithoutTrailingSeparators(*facts.xdgConfigHome, "/");
    else if (facts.home && facts.home->starts_with('/'))
        base = WithoutTrailingSeparators(*facts.home, "/") + "/.config";
    else
        return {};
    const std::string name = beside.substr(beside.rfind('/') + 1);
    return base + "/" + std::string(kUserFolder) + "/" + name;
#endif
}

IniLocation ChooseIniLocation(const IniPlacementFacts& facts) {
    if (facts.exePath.empty())
        return {};
    const std::string beside = ChangeFileExt(facts.exePath, ".ini");
    if (!facts.userStore)
        return {beside, beside};
    const std::string user = UserIniPath(facts);
    if (user.empty())
        return {beside, {}};
    return {facts.userFileExists ? user : beside, user};
}
