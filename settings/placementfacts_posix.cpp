#include "settings/placementfacts.h"

#include "settings/filestore.h"

#if !defined(_WIN32)

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

ProgramFolderFacts ProgramFolderFactsOf(const std::string& exePath,
                                        const std::string& installFolder) {
    const size_t slash = exePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : exePath.substr(0, slash);
    ProgramFolderFacts facts;
    // Device and inode: the text of a path says nothing about a bind mount.
    facts.isInstallFolder = !installFolder.empty() && SameFile(folder, installFolder);
    facts.writable = access(folder.c_str(), W_OK | X_OK) == 0;
    return facts;
}

IniPlacementFacts GatherPlacementFacts(const std::string& exePath) {
    IniPlacementFacts facts;
    facts.exePath = exePath;
    if (exePath.empty())
        return facts;
    facts.userStore = UseUserStore(ProgramFolderFactsOf(exePath, ConfiguredInstallFolder()));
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
