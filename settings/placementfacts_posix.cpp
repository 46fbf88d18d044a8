#include "settings/placementfacts.h"

#if !defined(_WIN32)

#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

IniPlacementFacts GatherPlacementFacts(const std::string& exePath) {
    IniPlacementFacts facts;
    facts.exePath = exePath;
    if (exePath.empty())
        return facts;
    facts.userStore = UseUserStore(ProgramFolderFactsOf(exePath));
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        facts.xdgConfigHome = xdg;
    // An empty HOME (as some services and sudo set it) says nothing: the user
    // database's entry counts then, as when it is unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        facts.home = home;
    else if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        facts.home = pw->pw_dir;
    const std::string user = UserIniPath(facts);
    struct stat st;
    facts.userFileExists = !user.empty() && stat(user.c_str(), &st) == 0;
    return facts;
}

#endif
