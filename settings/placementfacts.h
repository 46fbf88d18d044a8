#pragma once
// The facts the placement rules (location.h) decide from, as the system tells
// them now: one implementation per system (placementfacts_posix.cpp,
// placementfacts_win32.cpp).

#include "settings/location.h"

#include <string>

// Everything ChooseIniLocation needs for a program at exePath (empty: none).
IniPlacementFacts GatherPlacementFacts(const std::string& exePath);

#if defined(_WIN32)

// The user's roaming application data folder (%APPDATA%), empty when the
// system has none.
std::string RoamingAppDataFolder();

// The folder the installer puts the program in: Program Files\Belvano.
std::string WindowsInstallFolder();

// Whether the user can create files in folder, as the file system answers an
// open of the folder for that right: nothing is created.
bool FolderWritable(const std::string& folder);

// The folder part of a path: up to its last "\" or "/"; "." when none.
std::string WindowsFolderOf(const std::string& path);

#endif

// The facts about the folder of a program at exePath. It is the install
// folder when both name one folder (the same file, links and junctions
// followed): any name of that folder counts, a short 8.3 name, a drive made
// with subst, Wine's Z: path, a bind mount or a link, as does any spelling.
// An empty installFolder is no folder.
ProgramFolderFacts ProgramFolderFactsOf(const std::string& exePath,
                                        const std::string& installFolder);
