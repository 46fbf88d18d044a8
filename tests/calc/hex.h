#pragma once
// Doubles and extended values as the number tests compare and report them:
// their bits in hexadecimal. A double is 16 digits; an extended value 20,
// its sign and exponent (4), then its mantissa with the integer bit (16).

#include "calc/softextended.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string Hex(double value) {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return out;
}

inline std::string Hex(ExtendedBits bits) {
    char out[21];
    std::snprintf(out, sizeof out, "%04x%016llx", static_cast<unsigned>(bits.signExponent),
                  static_cast<unsigned long long>(bits.mantissa));
    return out;
}

// An extended value goes in as its bits (ToBits): as a long double it would
// be rounded to a double on the way.
std::string Hex(long double) = delete;
