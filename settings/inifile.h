#pragma once
// INI files with the lookup rules of Windows profile files, Qt-free.
//
// Reading:
// - Lines end in "\n", "\r\n" or a "\r" alone. A UTF-8 byte order mark at
//   the very start is skipped.
// - Blanks around section names, key names and values are ignored. Blanks are
//   spaces and tabs, the two characters Windows' profile reader trims.
// - A line whose first non-blank byte is "[" and that holds a "]" starts a
//   section; its name runs to the last "]" ("[a]b]" is "a]b"). A line
//   starting with ";" is a comment. Any other non-empty line is a key line, "key=value"; a key
//   line without "=" names a key with an empty value.
// - Section and key names match case-insensitively (ASCII letters only). The
//   first section of the name and, inside it, the first key of the name win;
//   a later section of the same name is never searched.
// - A value enclosed in a pair of double or single quotes loses them, then it
//   is cut to 2047 bytes, the size of the buffer the program always used.
// - NUL bytes are ordinary bytes of a line: they never end a line or a file,
//   and one inside a value stays part of it.
//
// Writing changes the one value (or adds one line, or one section at the end)
// and keeps every other byte, line endings and a missing final newline
// included. The file itself is replaced atomically. A file in UTF-16 is read
// and written in UTF-16 (see IniFileText).

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kIniMaxValueLength = 2047;

// Value of key in section within an INI text; empty when either is absent.
std::string FindIniValue(std::string_view content, std::string_view section, std::string_view key);

// The INI text with key in section set to value. An existing value is replaced
// in place; a missing key is added after the last key line of the section (or
// right after its header); a missing section is appended at the end. Added
// lines use the text's own line ending ("\r\n" or "\n", the first one found;
// the platform's when it has none). Throws std::invalid_argument for names or
// values that cannot be stored on one line: an empty or "]"-holding section,
// an empty or "="-holding key, a key starting with ";" or "[", a line break.
std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);

// A settings file's text as the line editor above sees it. A file that starts
// with a UTF-16 byte order mark (FF FE little-endian, FE FF big-endian) is
// read in UTF-16: its text is decoded into UTF-8, code units that make no
// character (lone surrogates) included in their three-byte form, and a last
// odd byte is kept aside, so that encoding it again gives back every byte. Any
// other file is its text byte for byte.
struct IniFileText {
    enum class Encoding { Bytes, Utf16LE, Utf16BE };
    Encoding encoding = Encoding::Bytes;
    std::string text; // without the UTF-16 byte order mark
    std::string tail; // the odd last byte of a UTF-16 file
};

IniFileText DecodeIniFile(std::string_view bytes);

// The file's bytes for its text in its own encoding. Throws
// std::invalid_argument when a UTF-16 file's text is not UTF-8.
std::string EncodeIniFile(const IniFileText& file);

// The value from the file at path; empty when the file, section or key is
// missing or the file cannot be read (a path holding a NUL names no file). Never hangs on special
// files: anything but a regular file (or a symlink to one) reads as missing, as does a file too big
// to be a settings file.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key);

// Sets the value in the file at path, creating the file when missing. The new
// text goes to a temporary file beside the old one, which is flushed to disk,
// given the old file's permissions and renamed over it; a symlink is followed
// and its target replaced, unless the kernel's protected-symlinks rule would
// refuse to follow it (another user's link in a sticky world-writable folder
// not that user's own), which fails the save. An existing file that is read-only (for root too)
// is not replaced. Throws AppError("Unable to write to " + path) on any
// failure (a name or value SetIniValue rejects included), leaving the old
// file and no temporary file behind.
void WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
