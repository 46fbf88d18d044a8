#include "numtext.h"

#include "errors.h"

#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct PowerOfTen {
    double nearest;  // the double nearest 10^p
    bool reachesPow; // nearest >= 10^p exactly
};

#include "pow10_tables.inc"

std::atomic<char> gSeparator{'.'};

constexpr std::int64_t kScaleLimit = 5120;

// Conversions never leave exception flags behind for the caller to trip over.
struct ClearFlagsOnExit {
    ClearFlagsOnExit() = default;
    ClearFlagsOnExit(const ClearFlagsOnExit&) = delete;
    ClearFlagsOnExit& operator=(const ClearFlagsOnExit&) = delete;
    ~ClearFlagsOnExit() { std::feclearexcept(FE_ALL_EXCEPT); }
};

// value × 10^n in at most three steps, each rounded to extended: by
// 10^(m mod 32), by 10^(32 × ((m div 32) mod 16)), by 10^(512 × (m div 512)).
// The step order and tables fix the rounding, and so the digits users see.
Extended Scale10(Extended value, std::int64_t n) {
    if (n == 0)
        return value;
    const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : n;
    if (m >= kScaleLimit) {
        return n < 0 ? std::copysign(Extended(0), value)
                     : value * std::numeric_limits<Extended>::infinity();
    }
    const Extended small = kPow10Small[m % 32];
    const std::uint64_t mid = (m / 32) % 16;
    const std::uint64_t big = m / 512;
    if (n > 0) {
        value *= small;
        if (mid != 0)
            value *= kPow10Mid[mid];
        if (big != 0)
            value *= kPow10Big[big];
    } else {
        value /= small;
        if (mid != 0)
            value /= kPow10Mid[mid];
        if (big != 0)
            value /= kPow10Big[big];
    }
    return value;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowInvalid(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw ConvertError(message);
}

// ⌊log10 x⌋ + 1 for a finite x > 0, exact also next to powers of ten.
int DecimalExponent(double x) {
    // 2^b <= x < 2^(b+1), so ⌊log10 x⌋ is k or k + 1.
    const int b = std::ilogb(x);
    const int k = static_cast<int>(std::floor(b * 0.30102999566398119521));
    const PowerOfTen& next = kPow10Double[k + 1 - kPow10DoubleMin];
    const bool atLeastNext = x > next.nearest || (x == next.nearest && next.reachesPow);
    return k + 1 + (atLeastNext ? 1 : 0);
}

} // namespace

char DecimalSeparator() noexcept {
    return gSeparator.load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char separator) noexcept {
    gSeparator.store(separator, std::memory_order_relaxed);
}

Extended ParseNumber(std::string_view text) {
    return ParseNumber(text, DecimalSeparator());
}

Extended ParseNumber(std::string_view text, char separator) {
    ClearFlagsOnExit clearFlags;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Every digit enters the accumulator, rounded once it outgrows 64 bits;
    // an accumulator that overflows can never give a valid value.
    Extended acc = 0;
    bool consumed = false;
    std::int64_t exponent = 0;
    for (; i < size && IsDigit(text[i]); ++i) {
        acc = acc * 10;
        acc = acc + (text[i] - '0');
        consumed = true;
    }
    if (i < size && text[i] == separator) {
        ++i;
        consumed = true;
        const std::size_t start = i;
        for (; i < size && IsDigit(text[i]); ++i) {
            acc = acc * 10;
            acc = acc + (text[i] - '0');
        }
        exponent = -static_cast<std::int64_t>(i - start);
    }
    if (!consumed || std::isinf(acc))
        ThrowInvalid(text);

    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        // Reading stops once the exponent reaches 500; a digit left over
        // then fails the end-of-text check below.
        int e = 0;
        for (; i < size && IsDigit(text[i]) && e < 500; ++i)
            e = e * 10 + (text[i] - '0');
        exponent += negativeExponent ? -e : e;
    }
    while (i < size && text[i] == ' ')
        ++i;
    if (i != size)
        ThrowInvalid(text);

    Extended value = exponent <= -kScaleLimit ? Extended(0) : Scale10(acc, exponent);
    if (std::isinf(value))
        ThrowInvalid(text);
    return negative ? -value : value;
}

std::string FormatNumber(double value) {
    return FormatNumber(value, DecimalSeparator());
}

std::string FormatNumber(double value, char separator) {
    ClearFlagsOnExit clearFlags;
    if (value == 0)
        return "0";
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    // Eighteen digits d1..d18 of |value| = 0.d1d2… × 10^E.
    int exponent = DecimalExponent(std::fabs(value));
    Extended scaled = std::rint(Scale10(std::fabs(static_cast<Extended>(value)), 18 - exponent));
    if (scaled >= 1e18L) {
        scaled = std::rint(scaled / 10);
        ++exponent;
    }
    auto integer = static_cast<std::uint64_t>(scaled);
    char digits[18];
    for (int k = 17; k >= 0; --k) {
        digits[k] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    }

    // Fifteen significant digits, half up on the sixteenth.
    int count = 15;
    if (digits[15] >= '5') {
        int k = 14;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            count = 1;
            ++exponent;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    std::string text;
    text.reserve(24);
    if (value < 0)
        text += '-';
    if (exponent >= -3 && exponent <= 15) {
        if (exponent > 0) {
            for (int k = 0; k < exponent; ++k)
                text += k < count ? digits[k] : '0';
            if (count > exponent) {
                text += separator;
                text.append(digits + exponent, count - exponent);
            }
        } else {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text.append(digits, count);
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text.append(digits + 1, count - 1);
        }
        text += 'E';
        const int shown = exponent - 1;
        if (shown < 0)
            text += '-';
        text += std::to_string(shown < 0 ? -shown : shown);
    }
    return text;
}

ExtendedBits ToBits(Extended value) {
    // x87 layout: 64-bit mantissa, then 16 bits of sign and exponent.
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &value, sizeof value);
    ExtendedBits bits;
    std::memcpy(&bits.mantissa, bytes, 8);
    std::memcpy(&bits.signExponent, bytes + 8, 2);
    return bits;
}

Extended FromBits(ExtendedBits bits) {
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &bits.mantissa, 8);
    std::memcpy(bytes + 8, &bits.signExponent, 2);
    Extended value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
