#pragma once
// What the settings layer needs of Windows' file system, with text in UTF-8
// inside the program and UTF-16 at every system call (never the ANSI code
// page, which cannot hold every folder name).

#if defined(_WIN32)

#include <string>

std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);

// The user's roaming application data folder (%APPDATA%), empty when the
// system has none.
std::string RoamingAppDataFolder();

// The folder the installer puts the program in: Program Files\Belvano.
std::string WindowsInstallFolder();

// Whether the user can create files in folder, found by creating one (which
// goes at once): attributes and access lists cannot tell.
bool FolderWritable(const std::string& folder);

// Creates folder and any missing folder above it. Failures are left to the
// write that follows, which reports them.
void CreateFolders(const std::string& folder);

// The folder part of a path: up to its last "\" or "/"; "." when none.
std::string WindowsFolderOf(const std::string& path);

// A canonical spelling of a folder for comparing one with another: the full
// path, "/" separators, upper case as the file system folds it, no trailing
// separator, and a leading "/" ("/C:/PROGRAM FILES/BELVANO"), so that two
// spellings of one folder give the same text.
std::string CanonicalFolder(const std::string& folder);

#endif
