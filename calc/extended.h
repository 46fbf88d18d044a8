#pragma once
// The 64-bit-mantissa extended format that parsing and formatting work in.
// Where long double is that format (x86 with GCC or Clang) the unit computes
// it; elsewhere, or when BELVANO_SOFT_EXTENDED is defined, SoftExtended does,
// with the same bits. Everything that depends on the choice goes through
// this header.

#include "calc/softextended.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
// long double is the extended format, so the hardware path can be built.
#define BELVANO_HARDWARE_EXTENDED 1

ExtendedBits ToBits(long double value) noexcept;
long double HardwareFromBits(ExtendedBits bits) noexcept;

inline bool IsNaN(long double value) noexcept {
    return std::isnan(value);
}
inline bool IsInf(long double value) noexcept {
    return std::isinf(value);
}
inline bool SignBit(long double value) noexcept {
    return std::signbit(value);
}
inline long double CopySign(long double value, long double sign) noexcept {
    return std::copysign(value, sign);
}
#else
#define BELVANO_HARDWARE_EXTENDED 0
#endif

inline ExtendedBits ToBits(SoftExtended value) noexcept {
    return value.Bits();
}

#if BELVANO_HARDWARE_EXTENDED && !defined(BELVANO_SOFT_EXTENDED)
using Extended = long double;
inline Extended FromBits(ExtendedBits bits) noexcept {
    return HardwareFromBits(bits);
}
#else
using Extended = SoftExtended;
inline Extended FromBits(ExtendedBits bits) noexcept {
    return SoftExtended::FromBits(bits);
}
#endif
