/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Going to UTF-8, surrogate pairs are
 * joined before AppendUtf8 writes them; going back, NextCodePoint decodes and checks each
 * sequence, and the first bad one rejects the whole text. Both helpers let surrogate values
 * through, which is what carries a lone code unit there and back. The Windows wrappers only change
 * the string type around these two functions.
 */
#include "settings/utf16.h"

#include <cstdint>

namespace {

// The lead byte marks the length and each later byte carries six bits: 0x20AC becomes E2 82 AC,
// and a lone 0xD800 becomes ED A0 80.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The next code point of a UTF-8 text at pos, surrogates allowed (they stand
// for lone code units); advances pos. nullopt when the text is not UTF-8.
std::optional<std::uint32_t> NextCodePoint(std::string_view text, size_t& pos) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    size_t length = 0;
    std::uint32_t cp = 0;
    // Smallest code point that needs this length; anything below it is an overlong form.
    std::uint32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Needs pos inside the text, as the caller's loop ensures; the subtraction would wrap
    // otherwise.
    if (text.size() - pos < length)
        return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90 80
    // 80 to 0x110000.
    if (cp < least || cp > 0x10FFFF)
        return std::nullopt;
    pos += length;
    return cp;
}

} // namespace

std::string Utf8FromUtf16(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the
            // low half just used.
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(text, unit);
        }
    }
    return text;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const std::optional<std::uint32_t> cp = NextCodePoint(text, pos);
        if (!cp)
            return std::nullopt;
        // Splits what the pair above joins: 0x1F600 less 0x10000 is 0xF600, giving D83D and DE00.
        if (*cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(*cp);
        }
    }
    return units;
}

#if defined(_WIN32)

// The wrappers below copy unit by unit, which keeps the text intact only while both types have the
// same width.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideFromUtf8(std::string_view utf8) {
    const std::optional<std::u16string> units = Utf16FromUtf8(utf8);
    if (!units)
        return {};
    return {units->begin(), units->end()};
}

std::string Utf8FromWide(std::wstring_view wide) {
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

#endif
