#pragma once
// Where the settings file lives, decided from facts gathered beforehand
// (placementfacts.h): pure rules, no system calls. An installed program never
// writes into the folder it was installed to, whoever runs it.

#include <optional>
#include <string>

struct ProgramFolderFacts {
    bool isInstallFolder = false; // the folder is the one the build installs programs to
    bool writable = false;        // whether the user may create files in the folder
};

// True when the settings belong in the user's own store rather than beside the
// program: the program's folder is the install folder, or the user may not
// write there.
bool UseUserStore(const ProgramFolderFacts& facts);

// The folder the build installs programs to, as configured; empty when the
// build did not say.
std::string ConfiguredInstallFolder();

// What the program finds out about its surroundings to place the settings.
struct IniPlacementFacts {
    std::string exePath;
    bool userStore = false;                   // as UseUserStore decides
    std::optional<std::string> xdgConfigHome; // unset when absent
    std::optional<std::string> home;          // $HOME, else the user database's
    std::optional<std::string> appData;       // Windows: the roaming %APPDATA%
    bool userFileExists = false;              // the file in the per-user folder
};

// Where the settings live: beside the program, in the user's store, or
// nowhere, a choice then lasting for this session only.
enum class IniPlace { BesideProgram, UserStore, SessionOnly };

// Where the settings are read from and written to, and why; writePath is
// empty for SessionOnly.
struct IniLocation {
    IniPlace place = IniPlace::SessionOnly;
    std::string readPath;
    std::string writePath;
};

// The per-user settings file for an executable, or empty when there is no
// configuration folder to put it in: $XDG_CONFIG_HOME/belvano/<name>.ini, else
// $HOME/.config/belvano/<name>.ini (both absolute); on Windows
// %APPDATA%\belvano\<name>.ini.
std::string UserIniPath(const IniPlacementFacts& facts);

// Beside the executable unless the settings belong in the user's store (see
// UseUserStore). There the program writes to the per-user file and reads it
// once it exists, until then the file beside the executable, so an
// administrator's file still gives the first default. With no per-user file
// to write, it still reads the file beside the executable and writes nothing.
IniLocation ChooseIniLocation(const IniPlacementFacts& facts);
