#include "calc/numtext.h"

#include "base/errors.h"
#include "calc/fpflags.h"
#include "calc/wide.h"

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

#include "calc/pow10_tables.inc"

// The scaling tables in format X.
template <class X> struct Pow10;

template <std::size_t N>
constexpr std::array<SoftExtended, N> SoftTable(const ExtendedBits (&bits)[N]) {
    std::array<SoftExtended, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = SoftExtended::FromBits(bits[i]);
    return table;
}

template <> struct Pow10<SoftExtended> {
    static constexpr auto kSmall = SoftTable(kPow10SmallBits);
    static constexpr auto kMid = SoftTable(kPow10MidBits);
    static constexpr auto kBig = SoftTable(kPow10BigBits);
};

#if BELVANO_HARDWARE_EXTENDED
template <> struct Pow10<long double> {
    static constexpr const long double* kSmall = kPow10Small;
    static constexpr const long double* kMid = kPow10Mid;
    static constexpr const long double* kBig = kPow10Big;
};
#endif

constexpr std::int64_t kScaleLimit = 5120;

// value × 10^n in at most three steps, each rounded to extended: by
// 10^(m mod 32), by 10^(32 × ((m div 32) mod 16)), by 10^(512 × (m div 512)).
// The step order and tables fix the rounding, and so the digits users see.
template <class X> [[gnu::always_inline]] inline X Scale10(X value, std::int64_t n) {
    if (n == 0)
        return value;
    const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : n;
    if (m >= kScaleLimit) {
        return n < 0 ? CopySign(X(0), value) : value * X(std::numeric_limits<double>::infinity());
    }
    const X small = Pow10<X>::kSmall[m % 32];
    const std::uint64_t mid = (m / 32) % 16;
    const std::uint64_t big = m / 512;
    if (n > 0) {
        value *= small;
        if (mid != 0)
            value *= Pow10<X>::kMid[mid];
        if (big != 0)
            value *= Pow10<X>::kBig[big];
    } else {
        value /= small;
        if (mid != 0)
            value /= Pow10<X>::kMid[mid];
        if (big != 0)
            value /= Pow10<X>::kBig[big];
    }
    return value;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit accumulator acc = acc × 10 + digit. While acc fits 64 bits every
// step is exact in extended as well, so the first nineteen digits gather in
// an integer; from then on each step rounds in extended.
template <class X> class Digits {
public:
    void Add(int digit) {
        if (count_ < 19) {
            integer_ = integer_ * 10 + static_cast<unsigned>(digit);
            ++count_;
            return;
        }
        if (count_ == 19) {
            extended_ = X(integer_);
            ++count_;
        }
        extended_ = extended_ * 10;
        extended_ = extended_ + digit;
    }
    [[nodiscard]] X Value() const { return count_ <= 19 ? X(integer_) : extended_; }

private:
    std::uint64_t integer_ = 0;
    X extended_ = 0;
    int count_ = 0;
};

[[noreturn]] void ThrowInvalid(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw ConvertError(message);
}

// ⌊log10 x⌋ + 1 for a finite x > 0 given by its bits, exact also next to
// powers of ten. Positive doubles order as their bits do: compared as
// integers, they are out of reach of SSE's modes (denormals as zero).
int DecimalExponent(std::uint64_t bits) {
    // 2^b <= x < 2^(b+1), so ⌊log10 x⌋ is k = ⌊b log10 2⌋ or k + 1.
    const int biased = static_cast<int>(bits >> 52);
    const int b = biased != 0 ? biased - 1023 : -1011 - std::countl_zero(bits);
    // ⌊b log10 2⌋ in integers, exact for |b| <= 1650.
    const int k = (b * 78913) >> 18;
    const PowerOfTen& next = kPow10Double[k + 1 - kPow10DoubleMin];
    const auto nextBits = std::bit_cast<std::uint64_t>(next.nearest);
    const bool atLeastNext = bits > nextBits || (bits == nextBits && next.reachesPow);
    return k + 1 + (atLeastNext ? 1 : 0);
}

// Rounds 0 <= x < 2^63 to an integer, ties to even (the current rounding mode).
std::uint64_t RoundToInteger(SoftExtended x) {
    return static_cast<std::uint64_t>(RoundToInt64(x));
}

#if BELVANO_HARDWARE_EXTENDED
std::uint64_t RoundToInteger(long double x) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // fistp rounds in the current mode; a cast would switch modes twice.
    long long result = 0;
    __asm__("fistpll %0" : "=m"(result) : "t"(x) : "st");
    return static_cast<std::uint64_t>(result);
#else
    return static_cast<std::uint64_t>(std::llrint(x));
#endif
}
#endif

// 10^n is exact in extended up to n = 27 (5^27 < 2^64).
constexpr int kExactPow10Max = 27;

constexpr auto kPow5 = [] {
    std::array<std::uint64_t, kExactPow10Max + 1> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();

// x / 2^k rounded to an integer, ties to even; 0 < k < 128.
Wide ShiftRoundingToEven(Wide x, int k) {
    const Wide quotient = x >> k;
    const Wide remainder = x & ((Wide(1) << k) - 1);
    const Wide half = Wide(1) << (k - 1);
    return remainder > half || (remainder == half && (quotient & 1)) ? quotient + 1 : quotient;
}

// What Scale10 then RoundToInteger give for a double magnitude and
// 0 <= n <= 27, computed in integers: the product rounded to a 64-bit
// mantissa, then to an integer, both ties to even, exactly as the x87 unit
// does. The result is below 2^60 for the scales FormatNumber asks for. It
// touches no floating-point state, which saves clearing it afterwards.
std::uint64_t ScaleAndRoundExactly(double magnitude, int n) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    // magnitude × 10^n = mantissa × 5^n × 2^(exponent + n), at most 116 bits.
    Wide product = Wide(mantissa) * kPow5[static_cast<std::size_t>(n)];
    exponent += n;
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const int length = high != 0 ? 128 - std::countl_zero(high)
                                 : 64 - std::countl_zero(static_cast<std::uint64_t>(product));
    if (length > 64) {
        product = ShiftRoundingToEven(product, length - 64);
        exponent += length - 64;
    }
    if (exponent >= 0)
        return static_cast<std::uint64_t>(product << exponent);
    if (exponent <= -128)
        return 0;
    return static_cast<std::uint64_t>(ShiftRoundingToEven(product, -exponent));
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

// A magnitude in decimal: 0.d1d2…d(count) × 10^exponent, with d1 not 0.
struct DecimalDigits {
    char digits[18];
    int count;
    int exponent;
};

// The eighteen digits of a finite magnitude > 0 given by its bits: the
// magnitude scaled in extended to an integer of eighteen digits, rounded
// as the x87 unit rounds.
template <class X>
[[gnu::always_inline]] inline DecimalDigits EighteenDigits(std::uint64_t magnitudeBits) {
    DecimalDigits decimal; // every digit is written below
    decimal.count = 18;
    decimal.exponent = DecimalExponent(magnitudeBits);
    const auto magnitude = std::bit_cast<double>(magnitudeBits);
    const int scale = 18 - decimal.exponent;
    std::uint64_t integer = scale >= 0 && scale <= kExactPow10Max
                                ? ScaleAndRoundExactly(magnitude, scale)
                                : RoundToInteger(Scale10(X(magnitude), scale));
    constexpr std::uint64_t kTen18 = 1000000000000000000ULL;
    if (integer >= kTen18) {
        integer = RoundToInteger(X(integer) / X(10));
        ++decimal.exponent;
    }
    // Two independent nine-digit halves keep the division chains short.
    char* digits = decimal.digits;
    auto high = static_cast<std::uint32_t>(integer / 1000000000);
    auto low = static_cast<std::uint32_t>(integer % 1000000000);
    digits[8] = static_cast<char>('0' + high % 10);
    digits[17] = static_cast<char>('0' + low % 10);
    high /= 10;
    low /= 10;
    for (int k = 6; k >= 0; k -= 2) {
        const std::size_t highPair = high % 100;
        const std::size_t lowPair = low % 100;
        high /= 100;
        low /= 100;
        digits[k] = kDigitPairs[2 * highPair];
        digits[k + 1] = kDigitPairs[2 * highPair + 1];
        digits[k + 9] = kDigitPairs[2 * lowPair];
        digits[k + 10] = kDigitPairs[2 * lowPair + 1];
    }
    return decimal;
}

// Fifteen significant digits, half up on the sixteenth; trailing zeros go.
[[gnu::always_inline]] inline void RoundToFifteen(DecimalDigits& decimal) {
    char* digits = decimal.digits;
    decimal.count = 15;
    if (digits[15] >= '5') {
        int k = 14;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            decimal.count = 1;
            ++decimal.exponent;
        }
    }
    while (decimal.count > 1 && digits[decimal.count - 1] == '0')
        --decimal.count;
}

// The text: fixed for 0.0001 <= |value| < 10^15 (exponents -3 to 15), else
// one digit, the rest after the separator, and "E" with the power of ten.
[[gnu::always_inline]] inline std::string WriteNumber(const DecimalDigits& decimal, bool negative,
                                                      char separator) {
    const char* digits = decimal.digits;
    const int count = decimal.count;
    const int exponent = decimal.exponent;
    // At most "-" + 15 digits + separator + "E-" + 3 exponent digits, or a
    // fixed "0." with three zeros: one buffer, one allocation at most.
    char text[32];
    char* out = text;
    if (negative)
        *out++ = '-';
    if (exponent >= -3 && exponent <= 15) {
        if (exponent > 0) {
            for (int k = 0; k < exponent; ++k)
                *out++ = k < count ? digits[k] : '0';
            if (count > exponent) {
                *out++ = separator;
                for (int k = exponent; k < count; ++k)
                    *out++ = digits[k];
            }
        } else {
            *out++ = '0';
            *out++ = separator;
            for (int k = exponent; k < 0; ++k)
                *out++ = '0';
            for (int k = 0; k < count; ++k)
                *out++ = digits[k];
        }
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = separator;
            for (int k = 1; k < count; ++k)
                *out++ = digits[k];
        }
        *out++ = 'E';
        int shown = exponent - 1;
        if (shown < 0) {
            *out++ = '-';
            shown = -shown;
        }
        if (shown >= 100)
            *out++ = static_cast<char>('0' + shown / 100);
        if (shown >= 10)
            *out++ = static_cast<char>('0' + shown / 10 % 10);
        *out++ = static_cast<char>('0' + shown % 10);
    }
    return {text, out};
}

} // namespace

template <class X> X ParseNumberIn(std::string_view text, char separator) {
    const CoreFloatScope<X> scope;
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
    Digits<X> acc;
    bool consumed = false;
    std::int64_t exponent = 0;
    for (; i < size && IsDigit(text[i]); ++i) {
        acc.Add(text[i] - '0');
        consumed = true;
    }
    if (i < size && text[i] == separator) {
        ++i;
        consumed = true;
        const std::size_t start = i;
        for (; i < size && IsDigit(text[i]); ++i)
            acc.Add(text[i] - '0');
        exponent = -static_cast<std::int64_t>(i - start);
    }
    const X value0 = acc.Value();
    if (!consumed || IsInf(value0))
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

    X value = exponent <= -kScaleLimit ? X(0) : Scale10(value0, exponent);
    if (IsInf(value))
        ThrowInvalid(text);
    return scope.Keep(negative ? -value : value);
}

template <class X> std::string FormatNumberIn(double value, char separator) {
    // The digits reach memory before the flags are cleared; the argument is
    // held until the core's modes are set. The value is classified by its
    // bits: no double is computed with, so SSE's modes cannot reach it.
    const CoreFloatScope<X> scope;
    const auto bits = scope.Keep(std::bit_cast<std::uint64_t>(value));
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t magnitudeBits = bits & ~(std::uint64_t(1) << 63);
    constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000ULL;
    if (magnitudeBits == 0)
        return "0";
    if (magnitudeBits > kInfinityBits)
        return "NAN";
    if (magnitudeBits == kInfinityBits)
        return negative ? "-INF" : "INF";

    DecimalDigits decimal = EighteenDigits<X>(magnitudeBits);
    RoundToFifteen(decimal);
    return WriteNumber(decimal, negative, separator);
}

Extended ParseNumber(std::string_view text, char separator) {
    return ParseNumberIn<Extended>(text, separator);
}

std::string FormatNumber(double value, char separator) {
    return FormatNumberIn<Extended>(value, separator);
}

template SoftExtended ParseNumberIn<SoftExtended>(std::string_view, char);
template std::string FormatNumberIn<SoftExtended>(double, char);

#if BELVANO_HARDWARE_EXTENDED
template long double ParseNumberIn<long double>(std::string_view, char);
template std::string FormatNumberIn<long double>(double, char);

ExtendedBits ToBits(long double value) noexcept {
    // x87 layout: 64-bit mantissa, then 16 bits of sign and exponent.
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    ExtendedBits bits;
    std::memcpy(&bits.mantissa, bytes, 8);
    std::memcpy(&bits.signExponent, bytes + 8, 2);
    return bits;
}

long double HardwareFromBits(ExtendedBits bits) noexcept {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &bits.mantissa, 8);
    std::memcpy(bytes + 8, &bits.signExponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
#endif
