#include "settings/location.h"

#include "settings/exepath.h"

#include <string_view>

bool UseUserStore(const ProgramFolderFacts& facts) {
    return facts.isInstallFolder || !facts.writable;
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
        return {IniPlace::BesideProgram, beside, beside};
    const std::string user = UserIniPath(facts);
    if (user.empty())
        return {IniPlace::SessionOnly, beside, {}};
    return {IniPlace::UserStore, facts.userFileExists ? user : beside, user};
}
