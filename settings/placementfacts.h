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

// Whether the user can create files in folder, found by creating one (which
// goes at once): attributes and access lists cannot tell.
bool FolderWritable(const std::string& folder);

// The folder part of a path: up to its last "\" or "/"; "." when none.
std::string WindowsFolderOf(const std::string& path);

// A canonical spelling of a folder for comparing one with another: the full
// path, "/" separators, upper case as the file system folds it, no trailing
// separator, and a leading "/" ("/C:/PROGRAM FILES/BELVANO"), so that two
// spellings of one folder give the same text.
std::string CanonicalFolder(const std::string& folder);

#else

// The facts about the folder of a program at exePath.
ProgramFolderFacts ProgramFolderFactsOf(const std::string& exePath);

#endif
