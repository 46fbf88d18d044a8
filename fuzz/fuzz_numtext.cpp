// Any text into ParseNumber: it must either fail with its one message or give
// a value whose stored double formats to a text that reads back to itself.
// Where long double is the extended format, the software format must also
// give the unit's bits, failures and texts.

#include "base/errors.h"
#include "calc/fparith.h"
#include "calc/numtext.h"

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool FlagsClear() {
    return std::fetestexcept(FE_ALL_EXCEPT) == 0;
}

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

#if BELVANO_HARDWARE_EXTENDED
template <class X> std::optional<ExtendedBits> Parse(std::string_view text, char separator) {
    try {
        return ToBits(ParseNumberIn<X>(text, separator));
    } catch (const ConvertError&) {
        return std::nullopt;
    }
}

template <class X> std::optional<double> Store(X value) {
    try {
        return StoreDoubleIn<X>(value);
    } catch (const FloatOverflow&) {
        return std::nullopt;
    }
}

void CompareWithUnit(std::string_view text, char separator) {
    const auto unit = Parse<long double>(text, separator);
    Check(Parse<SoftExtended>(text, separator) == unit);
    if (!unit)
        return;
    const auto stored = Store(HardwareFromBits(*unit));
    const auto softStored = Store(SoftExtended::FromBits(*unit));
    Check(stored.has_value() == softStored.has_value());
    if (!stored)
        return;
    Check(std::bit_cast<std::uint64_t>(*stored) == std::bit_cast<std::uint64_t>(*softStored));
    Check(FormatNumberIn<long double>(*stored, separator) ==
          FormatNumberIn<SoftExtended>(*stored, separator));
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the separator; the seeds use '0'..'3', in this order.
    constexpr char kSeparators[] = {'.', ',', '\'', ' '};
    const char separator = kSeparators[data[0] % sizeof kSeparators];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
#if BELVANO_HARDWARE_EXTENDED
    CompareWithUnit(text, separator);
#endif

    Extended parsed;
    try {
        parsed = ParseNumber(text, separator);
    } catch (const ConvertError& error) {
        Check(FlagsClear());
        // what() ends at a NUL byte of the text, so compare up to there.
        const std::string expected =
            "'" + std::string(text) + "' is not a valid floating point value";
        Check(std::string_view(error.what()) == std::string_view(expected.c_str()));
        return 0;
    }
    Check(FlagsClear());
    Check(!IsInf(parsed) && !IsNaN(parsed));

    double value;
    try {
        value = StoreDouble(parsed);
    } catch (const FloatOverflow&) {
        Check(FlagsClear());
        Check(parsed > DBL_MAX || parsed < -DBL_MAX);
        return 0;
    }
    Check(FlagsClear());

    const std::string formatted = FormatNumber(value, separator);
    Check(FlagsClear());
    Extended reread;
    try {
        reread = ParseNumber(formatted, separator);
    } catch (const ConvertError&) {
        __builtin_trap(); // the program's own output must always read back
    }
    double stored;
    try {
        stored = StoreDouble(reread);
    } catch (const FloatOverflow&) {
        // Only the 15-digit text of the very largest doubles lies above the range.
        Check(std::fabs(value) > 1.797693134862315e308);
        return 0;
    }
    Check(FormatNumber(stored, separator) == formatted);
    Check(FlagsClear());
    return 0;
}
