#pragma once
// The 80-bit extended format (64-bit mantissa with an explicit integer bit,
// 15-bit exponent) computed in software, for machines whose long double is
// another format. Every operation gives the bits an x87 unit gives at 64-bit
// precision, rounding to nearest with ties to even: gradual underflow,
// overflow to infinity, the default NaN for invalid operations. Encodings
// the unit never produces are read as it reads them: unnormals,
// pseudo-infinities and pseudo-NaNs are invalid operands, pseudo-denormals
// stand for their values. Exceptions are never trapped; they are recorded in
// per-thread flags, as in a status word.

#include <concepts>
#include <cstdint>

// The 80-bit image of an extended value: sign and biased exponent, then the
// mantissa with its explicit integer bit.
struct ExtendedBits {
    std::uint16_t signExponent = 0;
    std::uint64_t mantissa = 0;
    friend constexpr bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

// Flags the operations raise, at the bit positions of the x87 status word.
enum SoftFlag : unsigned {
    kSoftInvalid = 0x01,
    kSoftDivideByZero = 0x04,
    kSoftOverflow = 0x08,
    kSoftUnderflow = 0x10,
    kSoftInexact = 0x20,
};

// The flags raised on this thread since they were last cleared, which
// ClearFloatFlags<SoftExtended>() (fpflags.h) does.
unsigned SoftFlags() noexcept;
namespace softextended_detail {
void ClearFlags() noexcept;
}

class SoftExtended {
public:
    constexpr SoftExtended() noexcept = default; // +0

    // Exact conversions, implicit as they are for long double. A signalling
    // NaN is quieted and raises the invalid flag.
    SoftExtended(double value) noexcept; // NOLINT(google-explicit-constructor)
    template <std::integral Integer>
    SoftExtended(Integer value) noexcept // NOLINT(google-explicit-constructor)
        : SoftExtended(FromInteger(value < 0, value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                                        : static_cast<std::uint64_t>(value))) {}

    static constexpr SoftExtended FromBits(ExtendedBits bits) noexcept {
        SoftExtended value;
        value.bits_ = bits;
        return value;
    }
    [[nodiscard]] constexpr ExtendedBits Bits() const noexcept { return bits_; }

    // Rounds to double; beyond its range: infinity and the overflow flag.
    explicit operator double() const noexcept;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) noexcept;
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) noexcept;
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept;
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept;
    SoftExtended operator-() const noexcept {
        return FromBits({static_cast<std::uint16_t>(bits_.signExponent ^ 0x8000), bits_.mantissa});
    }
    SoftExtended& operator+=(SoftExtended other) noexcept { return *this = *this + other; }
    SoftExtended& operator-=(SoftExtended other) noexcept { return *this = *this - other; }
    SoftExtended& operator*=(SoftExtended other) noexcept { return *this = *this * other; }
    SoftExtended& operator/=(SoftExtended other) noexcept { return *this = *this / other; }

    // Comparisons as the unit makes them: a NaN is unordered, so every
    // comparison with one is false (and != true); -0 equals +0. Invalid is
    // raised as by the unit's quiet compare for == and its signalling one
    // for the order.
    friend bool operator==(SoftExtended a, SoftExtended b) noexcept;
    friend bool operator<(SoftExtended a, SoftExtended b) noexcept;
    friend bool operator>(SoftExtended a, SoftExtended b) noexcept { return b < a; }
    friend bool operator<=(SoftExtended a, SoftExtended b) noexcept { return a < b || a == b; }
    friend bool operator>=(SoftExtended a, SoftExtended b) noexcept { return b <= a; }

private:
    static SoftExtended FromInteger(bool negative, std::uint64_t magnitude) noexcept;

    ExtendedBits bits_;
};

bool IsNaN(SoftExtended value) noexcept;
bool IsInf(SoftExtended value) noexcept;
bool SignBit(SoftExtended value) noexcept;
// The magnitude of value with the sign of sign.
SoftExtended CopySign(SoftExtended value, SoftExtended sign) noexcept;

// Rounds to the nearest integer, ties to even, as the unit's integer store
// does; NaN, infinity and values beyond the 64-bit range give the integer
// indefinite 0x8000000000000000 and raise the invalid flag.
std::int64_t RoundToInt64(SoftExtended value) noexcept;
