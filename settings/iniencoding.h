#pragma once
// The encodings a settings file may come in, and the text the INI editor
// (initext.h) sees for each.
//
// - UTF-16 with a byte order mark (FF FE little-endian, FE FF big-endian):
//   decoded into UTF-8, code units that make no character included (see
//   utf16.h), and a last odd byte kept aside, so that encoding the text again
//   gives back every byte.
// - UTF-8 with a byte order mark (EF BB BF): the text after the mark.
// - UTF-32 with a byte order mark (FF FE 00 00, 00 00 FE FF): not edited; it
//   holds no text the program reads, and is never written.
// - Anything else: its bytes as they are (UTF-8 or any 8-bit text).

#include <string>
#include <string_view>

struct IniFileText {
    enum class Encoding { Bytes, Utf8Bom, Utf16LE, Utf16BE, Unsupported };
    Encoding encoding = Encoding::Bytes;
    std::string text; // without the byte order mark; empty when Unsupported
    std::string tail; // the odd last byte of a UTF-16 file
};

IniFileText DecodeIniFile(std::string_view bytes);

// The file's bytes for its text in its own encoding. Throws
// std::invalid_argument when a UTF-16 file's text is not UTF-8, or for a file
// in an encoding the program does not edit.
std::string EncodeIniFile(const IniFileText& file);
