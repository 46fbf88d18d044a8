/*
 * Turns a settings file's bytes into text for editing and back again. Decoding picks the encoding
 * from the byte order mark alone and records it beside the text; encoding uses that record to
 * restore the mark, the byte order and any odd last byte. A caller should therefore change only
 * the text between the two calls.
 */
#include "settings/iniencoding.h"

#include "settings/utf16.h"

#include <optional>
#include <stdexcept>

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomLE = "\xFF\xFE";
constexpr std::string_view kBomBE = "\xFE\xFF";
// The explicit length is needed because these marks hold NULs: measured as a C string, this one
// would shrink to the UTF-16 mark and the next to nothing, which every file starts with.
constexpr std::string_view kBomUtf32LE{"\xFF\xFE\0\0", 4};
constexpr std::string_view kBomUtf32BE{"\0\0\xFE\xFF", 4};

} // namespace

IniFileText DecodeIniFile(std::string_view bytes) {
    IniFileText file;
    // Must come before the UTF-16 test, since FF FE 00 00 also starts with FF FE.
    if (bytes.starts_with(kBomUtf32LE) || bytes.starts_with(kBomUtf32BE)) {
        file.encoding = IniFileText::Encoding::Unsupported;
        return file;
    }
    if (bytes.starts_with(kBomUtf8)) {
        file.encoding = IniFileText::Encoding::Utf8Bom;
        file.text = bytes.substr(kBomUtf8.size());
        return file;
    }
    const bool little = bytes.starts_with(kBomLE);
    if (!little && !bytes.starts_with(kBomBE)) {
        file.text = bytes;
        return file;
    }
    file.encoding = little ? IniFileText::Encoding::Utf16LE : IniFileText::Encoding::Utf16BE;
    bytes.remove_prefix(2);
    // After the mark, 41 00 42 leaves one unit, 0x0041, and the tail 42.
    if (bytes.size() % 2 != 0) {
        file.tail = bytes.back();
        bytes.remove_suffix(1);
    }
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Without the unsigned cast, a byte from 80 up could turn negative and spoil the combined
        // unit.
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
    }
    file.text = Utf8FromUtf16(units);
    return file;
}

std::string EncodeIniFile(const IniFileText& file) {
    switch (file.encoding) {
    case IniFileText::Encoding::Bytes:
        return file.text + file.tail;
    case IniFileText::Encoding::Utf8Bom:
        return std::string(kBomUtf8) + file.text + file.tail;
    case IniFileText::Encoding::Unsupported:
        throw std::invalid_argument("INI file in an encoding that is not edited");
    case IniFileText::Encoding::Utf16LE:
    case IniFileText::Encoding::Utf16BE:
        break;
    }
    const std::optional<std::u16string> units = Utf16FromUtf8(file.text);
    if (!units)
        throw std::invalid_argument("INI text is not UTF-8");
    const bool little = file.encoding == IniFileText::Encoding::Utf16LE;
    std::string bytes(little ? kBomLE : kBomBE);
    bytes.reserve(2 + 2 * units->size() + file.tail.size());
    for (const char16_t unit : *units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // The unit 0x20AC is written as AC 20 in little-endian order and as 20 AC in big-endian.
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes + file.tail;
}
