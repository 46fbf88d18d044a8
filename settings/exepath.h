#pragma once
// Where the running program lives, and file names derived from it.

#include <string>
#include <string_view>

// Full path of the running executable, whatever its length, or an empty text
// when the system cannot tell. On Windows the path comes back in UTF-8.
std::string ExecutablePath();

// The path with its extension replaced by ext (which carries its own dot,
// e.g. ".ini"). The extension starts at the last "." after the last path
// separator; a name without one gets ext appended. Separators are "/" and,
// on Windows, also "\" and ":". Paths are UTF-8 there, so no byte of a
// multi-byte character can be taken for a separator or a dot.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
