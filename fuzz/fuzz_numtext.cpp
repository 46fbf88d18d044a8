// Any text into ParseNumber: it must either fail with its one message or give
// a value whose stored double formats to a text that reads back to itself.

#include "errors.h"
#include "fparith.h"
#include "numtext.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the separator; the seeds use '0'..'3', in this order.
    constexpr char kSeparators[] = {'.', ',', '\'', ' '};
    const char separator = kSeparators[data[0] % sizeof kSeparators];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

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
    Check(std::isfinite(parsed));

    double value;
    try {
        value = StoreDouble(parsed);
    } catch (const FloatOverflow&) {
        Check(FlagsClear());
        Check(std::fabs(parsed) > DBL_MAX);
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
