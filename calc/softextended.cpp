#include "calc/softextended.h"
#include "calc/wide.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kBias = 16383;
constexpr std::uint16_t kMaxBiased = 0x7FFF;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t(1) << 62;
// The weight of a mantissa's last bit: 2^(biased - kLsbOffset) for normal
// values, 2^kMinLsb for denormals.
constexpr int kLsbOffset = kBias + 63;
constexpr int kMinLsb = 1 - kLsbOffset;
// The same two for double.
constexpr int kDoubleMinLsb = -1074;
constexpr int kDoubleLsbOffset = 1075;

// The invalid-operation result, "real indefinite": a negative quiet NaN.
constexpr ExtendedBits kIndefinite{kSignBit | kMaxBiased, kIntegerBit | kQuietBit};
// The same stored as a double.
constexpr std::uint64_t kDoubleIndefinite = 0xFFF8'0000'0000'0000;

thread_local unsigned gFlags = 0;

void Raise(unsigned flags) {
    gFlags |= flags;
}

bool Negative(ExtendedBits bits) {
    return (bits.signExponent & kSignBit) != 0;
}
int Biased(ExtendedBits bits) {
    return bits.signExponent & kMaxBiased;
}
// An integer bit that contradicts a nonzero exponent: an unnormal, or a
// pseudo-infinity or pseudo-NaN. The unit rejects these as invalid operands.
bool IsUnsupportedBits(ExtendedBits bits) {
    return Biased(bits) != 0 && (bits.mantissa & kIntegerBit) == 0;
}
bool IsNaNBits(ExtendedBits bits) {
    return Biased(bits) == kMaxBiased && (bits.mantissa & kIntegerBit) != 0 &&
           (bits.mantissa & ~kIntegerBit) != 0;
}
bool IsInfBits(ExtendedBits bits) {
    return Biased(bits) == kMaxBiased && bits.mantissa == kIntegerBit;
}
bool IsZeroBits(ExtendedBits bits) {
    return Biased(bits) == 0 && bits.mantissa == 0;
}

// A pseudo-denormal (zero exponent, integer bit set) as the normal encoding
// of the same value, which is what the unit computes with.
ExtendedBits Canonical(ExtendedBits bits) {
    if (Biased(bits) == 0 && (bits.mantissa & kIntegerBit) != 0)
        bits.signExponent |= 1;
    return bits;
}

SoftExtended Make(bool negative, int biased, std::uint64_t mantissa) {
    return SoftExtended::FromBits(
        {static_cast<std::uint16_t>((negative ? kSignBit : 0) | biased), mantissa});
}
SoftExtended Zero(bool negative) {
    return Make(negative, 0, 0);
}
SoftExtended Infinity(bool negative) {
    return Make(negative, kMaxBiased, kIntegerBit);
}

// A finite nonzero value of a supported encoding as mantissa × 2^exponent,
// the mantissa shifted up so its top bit is set (denormals get exponents
// below the normal range).
struct Unpacked {
    std::uint64_t mantissa;
    int exponent;
};

Unpacked Unpack(ExtendedBits bits) {
    const int biased = Biased(bits);
    const int shift = std::countl_zero(bits.mantissa);
    return {bits.mantissa << shift, (biased == 0 ? 1 : biased) - kLsbOffset - shift};
}

int BitLength(Wide x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    return high != 0 ? 128 - std::countl_zero(high)
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

struct Rounded {
    std::uint64_t mantissa; // below 2^precision; top bit clear when tiny
    int lsb;                // the weight of its last bit is 2^lsb
    bool inexact;
    bool tiny; // below the smallest normal before rounding
};

// Rounds significand × 2^exponent (significand > 0) to `precision` bits,
// ties to even, with no last bit finer than 2^minLsb: one rounding, also for
// results that become denormal. The significand's lowest bit may stand for
// nonzero bits below it (it is "jammed") as long as it lies at least two
// bits below the last bit kept.
Rounded Round(Wide significand, int exponent, int precision, int minLsb) {
    const int top = exponent + BitLength(significand) - 1;
    const bool tiny = top - (precision - 1) < minLsb;
    const int lsb = std::max(top - (precision - 1), minLsb);
    const int shift = lsb - exponent;
    if (shift <= 0)
        return {static_cast<std::uint64_t>(significand << -shift), lsb, false, tiny};

    // Below 2^128 the significand lies wholly under the last bit kept.
    Wide quotient = 0;
    Wide remainder = significand;
    bool up = false;
    if (shift < 128) {
        quotient = significand >> shift;
        remainder = significand & ((Wide(1) << shift) - 1);
        const Wide half = Wide(1) << (shift - 1);
        up = remainder > half || (remainder == half && (quotient & 1) != 0);
    } else if (shift == 128) {
        up = significand > Wide(1) << 127;
    }
    if (up)
        ++quotient;
    int lsbOut = lsb;
    if ((quotient >> precision) != 0) {
        // Rounded up to the next power of two.
        quotient >>= 1;
        ++lsbOut;
    }
    return {static_cast<std::uint64_t>(quotient), lsbOut, remainder != 0, tiny};
}

// Rounds significand × 2^exponent to extended, with the given sign.
SoftExtended Pack(bool negative, Wide significand, int exponent) {
    const Rounded r = Round(significand, exponent, 64, kMinLsb);
    if (r.inexact)
        Raise(r.tiny ? kSoftInexact | kSoftUnderflow : kSoftInexact);
    if (r.mantissa == 0)
        return Zero(negative);
    const int biased = (r.mantissa & kIntegerBit) != 0 ? r.lsb + kLsbOffset : 0;
    if (biased >= kMaxBiased) {
        Raise(kSoftOverflow | kSoftInexact);
        return Infinity(negative);
    }
    return Make(negative, biased, r.mantissa);
}

// The NaN an operation on NaN operands gives: the quieted one, or of two
// the one with the larger mantissa. A signalling one raises invalid.
SoftExtended PropagateNaN(ExtendedBits a, ExtendedBits b) {
    const bool aNaN = IsNaNBits(a);
    const bool bNaN = IsNaNBits(b);
    if ((aNaN && (a.mantissa & kQuietBit) == 0) || (bNaN && (b.mantissa & kQuietBit) == 0))
        Raise(kSoftInvalid);
    ExtendedBits chosen = a;
    if (!aNaN) {
        chosen = b;
    } else if (bNaN) {
        const std::uint64_t aMagnitude = a.mantissa | kQuietBit;
        const std::uint64_t bMagnitude = b.mantissa | kQuietBit;
        if (bMagnitude > aMagnitude || (bMagnitude == aMagnitude && !Negative(b)))
            chosen = b;
    }
    chosen.mantissa |= kQuietBit;
    return SoftExtended::FromBits(chosen);
}

SoftExtended Invalid() {
    Raise(kSoftInvalid);
    return SoftExtended::FromBits(kIndefinite);
}

// Reads the two operands of an arithmetic operation as the unit does: false
// when either is an encoding it rejects.
bool Operands(ExtendedBits& a, ExtendedBits& b) {
    if (IsUnsupportedBits(a) || IsUnsupportedBits(b))
        return false;
    a = Canonical(a);
    b = Canonical(b);
    return true;
}

SoftExtended Add(ExtendedBits a, ExtendedBits b, bool negateB) {
    if (!Operands(a, b))
        return Invalid();
    if (IsNaNBits(a) || IsNaNBits(b))
        return PropagateNaN(a, b);
    const bool aNegative = Negative(a);
    const bool bNegative = Negative(b) != negateB;
    if (IsInfBits(a) || IsInfBits(b)) {
        if (IsInfBits(a) && IsInfBits(b) && aNegative != bNegative)
            return Invalid();
        return Infinity(IsInfBits(a) ? aNegative : bNegative);
    }
    if (IsZeroBits(b)) {
        if (IsZeroBits(a))
            return Zero(aNegative && bNegative);
        return SoftExtended::FromBits(a);
    }
    if (IsZeroBits(a))
        return Make(bNegative, Biased(b), b.mantissa);

    Unpacked x = Unpack(a);
    Unpacked y = Unpack(b);
    bool negative = aNegative;
    if (y.exponent > x.exponent || (y.exponent == x.exponent && y.mantissa > x.mantissa)) {
        std::swap(x, y);
        negative = bNegative;
    }
    // Aligned with 62 bits to spare below, the smaller one's lost bits
    // jammed into its lowest bit.
    const Wide larger = Wide(x.mantissa) << 62;
    Wide smaller = Wide(y.mantissa) << 62;
    const int distance = x.exponent - y.exponent;
    if (distance >= 126) {
        smaller = 1;
    } else if (distance > 0) {
        const bool lost = (smaller & ((Wide(1) << distance) - 1)) != 0;
        smaller = (smaller >> distance) | (lost ? 1 : 0);
    }
    if (aNegative == bNegative)
        return Pack(negative, larger + smaller, x.exponent - 62);
    const Wide difference = larger - smaller;
    if (difference == 0)
        return Zero(false);
    return Pack(negative, difference, x.exponent - 62);
}

} // namespace

unsigned SoftFlags() noexcept {
    return gFlags;
}

void softextended_detail::ClearFlags() noexcept {
    gFlags = 0;
}

SoftExtended::SoftExtended(double value) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0) {
            *this = Infinity(negative);
            return;
        }
        if ((fraction & (std::uint64_t(1) << 51)) == 0)
            Raise(kSoftInvalid);
        *this = Make(negative, kMaxBiased, kIntegerBit | kQuietBit | (fraction << 11));
        return;
    }
    if (biased == 0) {
        if (fraction == 0) {
            *this = Zero(negative);
            return;
        }
        const int shift = std::countl_zero(fraction);
        *this = Make(negative, kDoubleMinLsb - shift + kLsbOffset, fraction << shift);
        return;
    }
    *this = Make(negative, biased - 1023 + kBias, (fraction << 11) | kIntegerBit);
}

SoftExtended SoftExtended::FromInteger(bool negative, std::uint64_t magnitude) noexcept {
    if (magnitude == 0)
        return Zero(false);
    const int shift = std::countl_zero(magnitude);
    return Make(negative, 63 - shift + kBias, magnitude << shift);
}

SoftExtended::operator double() const noexcept {
    if (IsUnsupportedBits(bits_)) {
        Raise(kSoftInvalid);
        return std::bit_cast<double>(kDoubleIndefinite);
    }
    const std::uint64_t sign = Negative(bits_) ? std::uint64_t(1) << 63 : 0;
    if (IsNaNBits(bits_)) {
        if ((bits_.mantissa & kQuietBit) == 0)
            Raise(kSoftInvalid);
        const std::uint64_t fraction =
            ((bits_.mantissa | kQuietBit) >> 11) & ((std::uint64_t(1) << 52) - 1);
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52) | fraction);
    }
    if (IsInfBits(bits_))
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
    if (IsZeroBits(bits_))
        return std::bit_cast<double>(sign);

    const Unpacked x = Unpack(bits_);
    const Rounded r = Round(x.mantissa, x.exponent, 53, kDoubleMinLsb);
    if (r.inexact)
        Raise(r.tiny ? kSoftInexact | kSoftUnderflow : kSoftInexact);
    if (r.mantissa == 0)
        return std::bit_cast<double>(sign);
    const std::uint64_t top = std::uint64_t(1) << 52;
    const int biased = (r.mantissa & top) != 0 ? r.lsb + kDoubleLsbOffset : 0;
    if (biased >= 0x7FF) {
        Raise(kSoftOverflow | kSoftInexact);
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
    }
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) |
                                 (r.mantissa & (top - 1)));
}

SoftExtended operator+(SoftExtended a, SoftExtended b) noexcept {
    return Add(a.bits_, b.bits_, false);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) noexcept {
    return Add(a.bits_, b.bits_, true);
}

SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept {
    ExtendedBits x = a.bits_;
    ExtendedBits y = b.bits_;
    if (!Operands(x, y))
        return Invalid();
    if (IsNaNBits(x) || IsNaNBits(y))
        return PropagateNaN(x, y);
    const bool negative = Negative(x) != Negative(y);
    if (IsInfBits(x) || IsInfBits(y)) {
        if (IsZeroBits(x) || IsZeroBits(y))
            return Invalid();
        return Infinity(negative);
    }
    if (IsZeroBits(x) || IsZeroBits(y))
        return Zero(negative);
    const Unpacked p = Unpack(x);
    const Unpacked q = Unpack(y);
    return Pack(negative, Wide(p.mantissa) * q.mantissa, p.exponent + q.exponent);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept {
    ExtendedBits x = a.bits_;
    ExtendedBits y = b.bits_;
    if (!Operands(x, y))
        return Invalid();
    if (IsNaNBits(x) || IsNaNBits(y))
        return PropagateNaN(x, y);
    const bool negative = Negative(x) != Negative(y);
    if (IsInfBits(x)) {
        if (IsInfBits(y))
            return Invalid();
        return Infinity(negative);
    }
    if (IsInfBits(y))
        return Zero(negative);
    if (IsZeroBits(y)) {
        if (IsZeroBits(x))
            return Invalid();
        Raise(kSoftDivideByZero);
        return Infinity(negative);
    }
    if (IsZeroBits(x))
        return Zero(negative);

    // Both mantissas lie in [2^63, 2^64), so the quotient of the first
    // shifted up by 64 has 64 or 65 bits; one more bit and a jammed
    // remainder make the rounding exact.
    const Unpacked n = Unpack(x);
    const Unpacked d = Unpack(y);
    const Wide dividend = Wide(n.mantissa) << 64;
    const Wide quotient = dividend / d.mantissa;
    const auto remainder = static_cast<std::uint64_t>(dividend - quotient * d.mantissa);
    const int exponent = n.exponent - d.exponent - 64;
    if ((quotient >> 64) != 0)
        return Pack(negative, (quotient << 1) | (remainder != 0 ? 1 : 0), exponent - 1);
    // The next bit: is twice the remainder at least the divisor?
    const Wide twice = Wide(remainder) << 1;
    const bool bit = twice >= d.mantissa;
    const bool rest = (bit ? twice - d.mantissa : twice) != 0;
    return Pack(negative, (quotient << 2) | (bit ? 2 : 0) | (rest ? 1 : 0), exponent - 2);
}

namespace {

bool IsSignallingBits(ExtendedBits bits) {
    return IsNaNBits(bits) && (bits.mantissa & kQuietBit) == 0;
}

} // namespace

// Equality is the unit's quiet comparison: invalid only for a signalling NaN
// or a rejected encoding.
bool operator==(SoftExtended a, SoftExtended b) noexcept {
    ExtendedBits x = a.bits_;
    ExtendedBits y = b.bits_;
    if (!Operands(x, y) || IsSignallingBits(x) || IsSignallingBits(y)) {
        Raise(kSoftInvalid);
        return false;
    }
    if (IsNaNBits(x) || IsNaNBits(y))
        return false;
    if (IsZeroBits(x) && IsZeroBits(y))
        return true;
    return x == y;
}

// Order is the signalling comparison: invalid for any NaN as well.
bool operator<(SoftExtended a, SoftExtended b) noexcept {
    ExtendedBits x = a.bits_;
    ExtendedBits y = b.bits_;
    if (!Operands(x, y) || IsNaNBits(x) || IsNaNBits(y)) {
        Raise(kSoftInvalid);
        return false;
    }
    if (IsZeroBits(x) && IsZeroBits(y))
        return false;
    const bool xNegative = Negative(x);
    const bool yNegative = Negative(y);
    if (xNegative != yNegative)
        return xNegative;
    // Same sign: the biased exponent then the mantissa order magnitudes.
    const auto magnitude = [](ExtendedBits bits) {
        return (Wide(Biased(bits)) << 64) | bits.mantissa;
    };
    return xNegative ? magnitude(x) > magnitude(y) : magnitude(x) < magnitude(y);
}

// The unit's test for NaN is an unordered comparison with itself, which a
// rejected encoding also is.
bool IsNaN(SoftExtended value) noexcept {
    return IsNaNBits(value.Bits()) || IsUnsupportedBits(value.Bits());
}

bool IsInf(SoftExtended value) noexcept {
    return IsInfBits(value.Bits());
}

bool SignBit(SoftExtended value) noexcept {
    return Negative(value.Bits());
}

SoftExtended CopySign(SoftExtended value, SoftExtended sign) noexcept {
    const ExtendedBits bits = value.Bits();
    return Make(Negative(sign.Bits()), Biased(bits), bits.mantissa);
}

std::int64_t RoundToInt64(SoftExtended value) noexcept {
    constexpr auto kIndefiniteInteger = static_cast<std::int64_t>(std::uint64_t(1) << 63);
    const ExtendedBits bits = value.Bits();
    if (IsUnsupportedBits(bits) || IsNaNBits(bits) || IsInfBits(bits)) {
        Raise(kSoftInvalid);
        return kIndefiniteInteger;
    }
    if (IsZeroBits(bits))
        return 0;
    const Unpacked x = Unpack(bits);
    if (x.exponent + 63 > 63) {
        Raise(kSoftInvalid);
        return kIndefiniteInteger;
    }
    // Rounding at 2^0: as many bits as there are above it.
    const Rounded r = Round(x.mantissa, x.exponent, 64, 0);
    if (r.inexact)
        Raise(kSoftInexact);
    const Wide magnitude = Wide(r.mantissa) << r.lsb;
    const bool negative = Negative(bits);
    if (magnitude > (Wide(1) << 63) - (negative ? 0 : 1)) {
        Raise(kSoftInvalid);
        return kIndefiniteInteger;
    }
    return negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(magnitude))
                    : static_cast<std::int64_t>(magnitude);
}
