#pragma once
// The 64-bit-mantissa extended format that parsing and formatting work in.
// Everything that depends on its representation goes through this header.

#include <cstdint>
#include <limits>

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Belvano's number conversion needs an extended type with a 64-bit mantissa");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "Belvano's number conversion needs the 15-bit exponent of the extended format");

// The 80-bit image of an extended value: sign and biased exponent, then the
// mantissa with its explicit integer bit.
struct ExtendedBits {
    std::uint16_t signExponent = 0;
    std::uint64_t mantissa = 0;
};

ExtendedBits ToBits(Extended value);
Extended FromBits(ExtendedBits bits);
