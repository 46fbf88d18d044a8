#pragma once
// INI text with the lookup rules of Windows profile files: pure functions on
// text, no files.
//
// - Lines end in "\n", "\r\n" or a "\r" alone.
// - Blanks around section names, key names and values are ignored. Blanks are
//   spaces and tabs, the two characters Windows' profile reader trims.
// - A line whose first non-blank byte is "[" and that holds a "]" starts a
//   section; its name runs to the last "]" ("[a]b]" is "a]b"). A line
//   starting with ";" is a comment. Any other non-empty line is a key line,
//   "key=value"; a key line without "=" names a key with an empty value.
// - Section and key names match case-insensitively (ASCII letters only). The
//   first section of the name and, inside it, the first key of the name win;
//   a later section of the same name is never searched.
// - A value enclosed in a pair of double or single quotes loses them, then it
//   is cut to 2047 bytes, the size of the buffer the program always used.
// - NUL bytes are ordinary bytes of a line: they never end a line or a text,
//   and one inside a value stays part of it.
//
// A byte order mark is the file's business, not the text's (see
// iniencoding.h).

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kIniMaxValueLength = 2047;

// Value of key in section within an INI text; empty when either is absent.
std::string FindIniValue(std::string_view content, std::string_view section, std::string_view key);

// The INI text with key in section set to value, every other byte kept (line
// endings included). An existing value is replaced in place; a missing key is
// added after the last key line of the section (or right after its header); a
// missing section is appended at the end. As the profile API does, every line
// added ends with the platform's line break ("\r\n" on Windows, "\n"
// elsewhere), whatever the text's own lines end with, and a last line without
// one is ended first. Throws std::invalid_argument for names or
// values that cannot be stored on one line: an empty or "]"-holding section,
// an empty or "="-holding key, a key starting with ";" or "[", a line break.
std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);
