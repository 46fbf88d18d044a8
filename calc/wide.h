#pragma once
// The unsigned 128-bit integer the number core computes with. Where the
// compiler has unsigned __int128 that is it; elsewhere (MSVC) UInt128 stands
// in with the same wrapping arithmetic, so both give the same bits.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#define BELVANO_WIDE_INTRINSICS 1
#else
#define BELVANO_WIDE_INTRINSICS 0
#endif

class UInt128 {
public:
    constexpr UInt128() noexcept = default;

    // Implicit, as the builtin conversions are; a negative value wraps
    // modulo 2^128 as it does there.
    template <std::integral T>
    constexpr UInt128(T value) noexcept // NOLINT(google-explicit-constructor)
        : high_(SignFill(value)), low_(static_cast<std::uint64_t>(value)) {}

    static constexpr UInt128 FromHalves(std::uint64_t high, std::uint64_t low) noexcept {
        UInt128 result;
        result.high_ = high;
        result.low_ = low;
        return result;
    }

    [[nodiscard]] constexpr std::uint64_t High() const noexcept { return high_; }
    [[nodiscard]] constexpr std::uint64_t Low() const noexcept { return low_; }

    // Narrowing keeps the low bits, as for the builtin.
    template <std::integral T> constexpr explicit operator T() const noexcept {
        if constexpr (std::is_same_v<T, bool>)
            return (high_ | low_) != 0;
        else
            return static_cast<T>(low_);
    }

    friend constexpr bool operator==(UInt128 a, UInt128 b) noexcept {
        return a.high_ == b.high_ && a.low_ == b.low_;
    }
    friend constexpr std::strong_ordering operator<=>(UInt128 a, UInt128 b) noexcept {
        return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
    }

    friend constexpr UInt128 operator+(UInt128 a, UInt128 b) noexcept {
        const std::uint64_t low = a.low_ + b.low_;
        return FromHalves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b) noexcept {
        return FromHalves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    // The product modulo 2^128.
    friend constexpr UInt128 operator*(UInt128 a, UInt128 b) noexcept {
        UInt128 product = MultiplyHalves(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    // Division by zero is undefined, as for the builtin.
    friend constexpr UInt128 operator/(UInt128 a, UInt128 b) noexcept {
        UInt128 remainder;
        return Divide(a, b, remainder);
    }
    friend constexpr UInt128 operator%(UInt128 a, UInt128 b) noexcept {
        UInt128 remainder;
        Divide(a, b, remainder);
        return remainder;
    }
    friend constexpr UInt128 operator&(UInt128 a, UInt128 b) noexcept {
        return FromHalves(a.high_ & b.high_, a.low_ & b.low_);
    }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) noexcept {
        return FromHalves(a.high_ | b.high_, a.low_ | b.low_);
    }
    // Shift counts are 0..127, as for the builtin.
    friend constexpr UInt128 operator<<(UInt128 a, int n) noexcept {
        if (n == 0)
            return a;
        if (n >= 64)
            return FromHalves(a.low_ << (n - 64), 0);
        return FromHalves((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
    }
    friend constexpr UInt128 operator>>(UInt128 a, int n) noexcept {
        if (n == 0)
            return a;
        if (n >= 64)
            return FromHalves(0, a.high_ >> (n - 64));
        return FromHalves(a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n)));
    }

    constexpr UInt128& operator+=(UInt128 b) noexcept { return *this = *this + b; }
    constexpr UInt128& operator-=(UInt128 b) noexcept { return *this = *this - b; }
    constexpr UInt128& operator*=(UInt128 b) noexcept { return *this = *this * b; }
    constexpr UInt128& operator/=(UInt128 b) noexcept { return *this = *this / b; }
    constexpr UInt128& operator%=(UInt128 b) noexcept { return *this = *this % b; }
    constexpr UInt128& operator&=(UInt128 b) noexcept { return *this = *this & b; }
    constexpr UInt128& operator|=(UInt128 b) noexcept { return *this = *this | b; }
    constexpr UInt128& operator<<=(int n) noexcept { return *this = *this << n; }
    constexpr UInt128& operator>>=(int n) noexcept { return *this = *this >> n; }
    constexpr UInt128& operator++() noexcept {
        if (++low_ == 0)
            ++high_;
        return *this;
    }

private:
    template <std::integral T> static constexpr std::uint64_t SignFill(T value) noexcept {
        if constexpr (std::is_signed_v<T>)
            return value < 0 ? ~std::uint64_t(0) : 0;
        else
            return 0;
    }

    // The full 128-bit product of two 64-bit numbers.
    static constexpr UInt128 MultiplyHalves(std::uint64_t a, std::uint64_t b) noexcept {
#if BELVANO_WIDE_INTRINSICS
        if (!std::is_constant_evaluated()) {
            std::uint64_t high = 0;
            const std::uint64_t low = _umul128(a, b, &high);
            return FromHalves(high, low);
        }
#endif
        constexpr std::uint64_t kMask = 0xFFFFFFFF;
        const std::uint64_t a0 = a & kMask, a1 = a >> 32;
        const std::uint64_t b0 = b & kMask, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0;
        const std::uint64_t p01 = a0 * b1;
        const std::uint64_t p10 = a1 * b0;
        // At most 3 × (2^32 - 1): it cannot overflow.
        const std::uint64_t middle = (p00 >> 32) + (p01 & kMask) + (p10 & kMask);
        return FromHalves(a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                          (middle << 32) | (p00 & kMask));
    }

    // (high × 2^64 + low) / divisor for high < divisor, so that the quotient
    // fits in 64 bits: Knuth's algorithm D on 32-bit digits, after Hacker's
    // Delight (divlu).
    static constexpr std::uint64_t DivideHalves(std::uint64_t high, std::uint64_t low,
                                                std::uint64_t divisor,
                                                std::uint64_t& remainder) noexcept {
#if BELVANO_WIDE_INTRINSICS
        if (!std::is_constant_evaluated())
            return _udiv128(high, low, divisor, &remainder);
#endif
        constexpr std::uint64_t kBase = std::uint64_t(1) << 32;
        constexpr std::uint64_t kMask = kBase - 1;
        // Normalized so that the divisor's top bit is set; the top digit
        // then estimates each quotient digit to within 2.
        const int shift = std::countl_zero(divisor);
        const std::uint64_t v = divisor << shift;
        const std::uint64_t v1 = v >> 32;
        const std::uint64_t v0 = v & kMask;
        const std::uint64_t u32 = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
        const std::uint64_t u10 = low << shift;
        const std::uint64_t u1 = u10 >> 32;
        const std::uint64_t u0 = u10 & kMask;

        std::uint64_t q1 = u32 / v1;
        std::uint64_t rest = u32 - q1 * v1;
        while (q1 >= kBase || q1 * v0 > rest * kBase + u1) {
            --q1;
            rest += v1;
            if (rest >= kBase)
                break;
        }
        // Wraps in the product, but the true value is below v.
        const std::uint64_t u21 = u32 * kBase + u1 - q1 * v;

        std::uint64_t q0 = u21 / v1;
        rest = u21 - q0 * v1;
        while (q0 >= kBase || q0 * v0 > rest * kBase + u0) {
            --q0;
            rest += v1;
            if (rest >= kBase)
                break;
        }
        remainder = (u21 * kBase + u0 - q0 * v) >> shift;
        return q1 * kBase + q0;
    }

    static constexpr UInt128 Divide(UInt128 n, UInt128 d, UInt128& remainder) noexcept {
        std::uint64_t rest = 0;
        if (d.high_ == 0) {
            // Long division by one 64-bit digit.
            const std::uint64_t qHigh = n.high_ / d.low_;
            const std::uint64_t qLow = DivideHalves(n.high_ % d.low_, n.low_, d.low_, rest);
            remainder = rest;
            return FromHalves(qHigh, qLow);
        }
        // The quotient fits in 64 bits. Estimated from n / 2 and the
        // divisor's top 64 bits, then lowered by one, it is exact or one
        // too small; one comparison settles it.
        const int shift = std::countl_zero(d.high_);
        const std::uint64_t top = (d << shift).high_;
        const UInt128 half = n >> 1;
        // (estimate × 2^shift) / 2^63 undoes the normalization and the halving.
        std::uint64_t q = DivideHalves(half.high_, half.low_, top, rest) >> (63 - shift);
        if (q != 0)
            --q;
        remainder = n - d * q;
        if (remainder >= d) {
            ++q;
            remainder -= d;
        }
        return q;
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__) && !defined(BELVANO_PORTABLE_WIDE)
using Wide = unsigned __int128;
#else
using Wide = UInt128;
#endif
