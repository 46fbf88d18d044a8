#pragma once
// The one conversion between UTF-16 and UTF-8 in the program, for settings
// files in UTF-16 and for Windows' file names. It loses nothing: a code unit
// that makes no character (a lone surrogate) travels in its three-byte form,
// as Windows file names and hostile files may hold one.

#include <optional>
#include <string>
#include <string_view>

// UTF-8 for UTF-16 code units; never fails.
std::string Utf8FromUtf16(std::u16string_view units);

// UTF-16 code units for UTF-8 text (surrogates in their three-byte form
// allowed), or nullopt when the text is not UTF-8.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

#if defined(_WIN32)
// The same for the system's wide strings; text that is not UTF-8 gives an
// empty name, which names no file.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
#endif
