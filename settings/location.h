#pragma once
// Whether the settings file lives beside the program or in the user's own
// store: an installed program must never write into the folder it was
// installed to, whoever runs it.

#include <string>

struct ProgramFolderFacts {
    std::string folder;        // the program's folder, links resolved
    std::string installFolder; // the folder the build installs programs to; empty when unknown
    bool writable = false;     // whether the user may create files in folder
};

// True when the settings belong in the user's own store rather than beside the
// program: the folder is the install folder, or the user may not write there.
// The two folders are compared as canonical paths; the caller resolves their
// links, and repeated or trailing separators and "." parts do not count (on
// Windows neither do the separator's kind and the case of ASCII letters).
bool UseUserStore(const ProgramFolderFacts& facts);

// The folder the build installs programs to, as configured; empty when the
// build did not say.
std::string ConfiguredInstallFolder();

#if !defined(_WIN32)
// The facts for a program at exePath, as the system tells them now.
ProgramFolderFacts ProgramFolderFactsOf(const std::string& exePath);
#endif
