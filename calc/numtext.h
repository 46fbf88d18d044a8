#pragma once
// Conversion between numbers and the text of the calculator's fields.

#include "calc/extended.h"

#include <string>
#include <string_view>

// Reads a number: optional spaces, optional sign, digits with at most one
// separator (the caller's, from the user's locale), an optional exponent
// ("e"/"E", optional sign, digits), optional spaces. The value is accumulated
// and scaled in extended precision.
// Throws ConvertError("'<text>' is not a valid floating point value") for any
// other text and for values beyond the extended range. Leaves the
// floating-point status flags clear.
Extended ParseNumber(std::string_view text, char separator);

// Writes a finite double in general format with 15 significant digits:
// fixed notation for decimal exponents -3..15, scientific ("1.5E-300")
// otherwise. Never throws for finite input.
std::string FormatNumber(double value, char separator);

// The same conversions carried out in a chosen extended type: SoftExtended,
// or long double where it is the format. The two give the same results;
// both are here so that they can be compared and measured side by side.
template <class X> X ParseNumberIn(std::string_view text, char separator);
template <class X> std::string FormatNumberIn(double value, char separator);

extern template SoftExtended ParseNumberIn<SoftExtended>(std::string_view, char);
extern template std::string FormatNumberIn<SoftExtended>(double, char);
#if BELVANO_HARDWARE_EXTENDED
extern template long double ParseNumberIn<long double>(std::string_view, char);
extern template std::string FormatNumberIn<long double>(double, char);
#endif
