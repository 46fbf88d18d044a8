#pragma once
// Settings files on disk: the INI text (initext.h) in the file's own encoding
// (iniencoding.h), replaced atomically (filestore.h).

#include "settings/iniencoding.h"
#include "settings/initext.h"

#include <string>
#include <string_view>

// The value from the file at path; empty when the file, section or key is
// missing, the file cannot be read or is in an encoding the program does not
// edit (a path holding a NUL names no file). Never hangs on special files:
// anything but a regular file (or a link to one) reads as missing, as does a
// file too big to be a settings file.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key);

// Whether the file at path holds text in an encoding the program does not
// edit (UTF-32).
bool IniFileInForeignEncoding(const std::string& path);

// Sets the value in the file at path, creating the file when missing, in the
// file's own encoding and keeping every other byte. Nothing is written when
// the file already holds exactly those bytes. Otherwise the file is replaced
// atomically (see ReplaceFileAtomically for links, owners and read-only
// files). Throws AppError("Unable to write to " + path) on any failure (a
// name or value SetIniValue rejects, or a file in an encoding the program
// does not edit, included), leaving the old file and no temporary file behind.
void WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
