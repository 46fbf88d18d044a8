// Number text core: text in, exact bits or text out, and the arithmetic the
// calculator's buttons run on. Every call must leave the status flags clear.

#include "base/errors.h"
#include "calc/extended.h"
#include "calc/fparith.h"
#include "calc/numtext.h"
#include "tests/calc/hex.h"
#include "tests/errorof.h"
#include "tests/testargs.h"

#include <doctest/doctest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The calculator's view of a field: parse, then store into a double.
double Field(const std::string& text) {
    return StoreDouble(ParseNumber(text, '.'));
}

const std::string kOverflow = "Floating point overflow";
const std::string kDivideByZero = "Floating point division by zero";
const std::string kInvalid = "Invalid floating point operation";

// Each case starts with clear flags.
struct ClearFlags {
    ClearFlags() { std::feclearexcept(FE_ALL_EXCEPT); }
};

// Checked after every call: a flag left raised would make the next caller's
// check report an error that is not its own.
#define CHECK_FLAGS_CLEAR() CHECK(std::fetestexcept(FE_ALL_EXCEPT) == 0)

struct ParseCase {
    const char* name;
    std::string text;
    char separator;
    std::string result; // the extended value's bits, or the error message
};

// clang-format off
const std::vector<ParseCase> kParseValid = {
    {"half",                                "0.5",                                      '.',  "3ffe8000000000000000"},
    {"spaces around",                       "  2.50  ",                                 '.',  "4000a000000000000000"},
    {"sign and separator only",             "+.5",                                      '.',  "3ffe8000000000000000"},
    {"trailing separator",                  "5.",                                       '.',  "4001a000000000000000"},
    {"lone separator",                      ".",                                        '.',  "00000000000000000000"},
    {"signed lone separator",               "-.",                                       '.',  "80000000000000000000"},
    {"exponent without digits",             "1e",                                       '.',  "3fff8000000000000000"},
    {"exponent sign without digits",        "1E+",                                      '.',  "3fff8000000000000000"},
    {"negative exponent sign only",         "2E-",                                      '.',  "40008000000000000000"},
    {"negative zero",                       "-0",                                       '.',  "80000000000000000000"},
    {"exponent",                            "1e3",                                      '.',  "4008fa00000000000000"},
    {"tenth, rounded to extended",          "0.1",                                      '.',  "3ffbcccccccccccccccd"},
    {"2^64 + 1 rounds to even",             "18446744073709551617",                     '.',  "403f8000000000000000"},
    {"beyond double, within extended",      "1e999",                                    '.',  "4cf5c2d7c194b0fe2337"},
    {"exponent leading zeros unlimited",    "1e0000000499",                             '.',  "4678c7c265ea160544ac"},
    {"largest decade",                      "1e4932",                                   '.',  "7ffed72cb2a95c7ef6cd"},
    {"4932 nines round to 1e4932",          std::string(4932, '9'),                     '.',  "7ffed72cb2a95c7ef6cd"},
    {"extended denormal",                   "1e-4950",                                  '.',  "00000000000000000003"},
    {"below extended denormals",            "1e-4999",                                  '.',  "00000000000000000000"},
    {"4932 fraction zeros",                 "1." + std::string(4932, '0'),              '.',  "3fff8000000000000000"},
    {"exponent of -5120 or below is zero",  "-0." + std::string(5000, '0') + "1e-200",  '.',  "80000000000000000000"},
    {"comma: two and a half",               "2,5",                                      ',',  "4000a000000000000000"},
    {"comma: signed half",                  "-,5",                                      ',',  "bffe8000000000000000"},
};
// clang-format on

const std::string zeros = "1." + std::string(4933, '0');
// Every digit counts even when the scaled value would be small.
const std::string nines = std::string(4933, '9') + "e-4999";

// clang-format off
const std::vector<ParseCase> kParseInvalid = {
    {"empty",                                    "",         '.',  "'' is not a valid floating point value"},
    {"single space",                             " ",        '.',  "' ' is not a valid floating point value"},
    {"lone sign",                                "-",        '.',  "'-' is not a valid floating point value"},
    {"exponent only",                            "e5",       '.',  "'e5' is not a valid floating point value"},
    {"space inside",                             "1 2",      '.',  "'1 2' is not a valid floating point value"},
    {"two separators",                           "1.2.3",    '.',  "'1.2.3' is not a valid floating point value"},
    {"comma with full stop separator",           "1,5",      '.',  "'1,5' is not a valid floating point value"},
    {"full stop with comma separator",           "2.5",      ',',  "'2.5' is not a valid floating point value"},
    {"tab is not a space",                       "\t1",      '.',  "'\t1' is not a valid floating point value"},
    {"hex",                                      "0x10",     '.',  "'0x10' is not a valid floating point value"},
    {"space after sign",                         "- 1",      '.',  "'- 1' is not a valid floating point value"},
    {"spaces kept in message",                   "  1x ",    '.',  "'  1x ' is not a valid floating point value"},
    {"beyond extended",                          "1e4999",   '.',  "'1e4999' is not a valid floating point value"},
    {"exponent reading stops at 500",            "1e5000",   '.',  "'1e5000' is not a valid floating point value"},
    {"negative exponent stops at 500 too",       "1e-5000",  '.',  "'1e-5000' is not a valid floating point value"},
    {"4933 fraction zeros overflow the digits",  zeros,      '.',  "'" + zeros + "' is not a valid floating point value"},
    {"long digit run overflows before scaling",  nines,      '.',  "'" + nines + "' is not a valid floating point value"},
};
// clang-format on

struct StoreCase {
    const char* name;
    const char* text;
    std::string result; // bits of the double, or the error message
};

// clang-format off
const StoreCase kStore[] = {
    {"tenth",                               "0.1",                      "3fb999999999999a"},
    {"parses, but beyond double",           "1e999",                    kOverflow},
    {"negative, beyond double",             "-1e999",                   kOverflow},
    {"largest double",                      "1.7976931348623158e308",   "7fefffffffffffff"},
    {"just beyond the largest double",      "1.797693134862316e308",    kOverflow},
    // The 15-digit text of the largest double lies above it.
    {"largest double's own text",           "1.79769313486232E308",     kOverflow},
    {"rounds up to the smallest denormal",  "2.4703282292062328e-324",  "0000000000000001"},
    {"rounds down to zero",                 "2.4703282292062327e-324",  "0000000000000000"},
    {"underflow is silent",                 "1e-400",                   "0000000000000000"},
    {"negative underflow keeps the sign",   "-1e-400",                  "8000000000000000"},
};
// clang-format on

struct FormatCase {
    const char* name;
    double value;
    char separator;
    const char* text;
};

// clang-format off
const FormatCase kFormat[] = {
    {"680",                           680.0,                  '.',  "680"},
    {"half",                          0.5,                    '.',  "0.5"},
    {"one third",                     1.0 / 3,                '.',  "0.333333333333333"},
    {"two thirds",                    2.0 / 3,                '.',  "0.666666666666667"},
    {"0.1 + 0.2",                     0.1 + 0.2,              '.',  "0.3"},
    {"smallest fixed",                0.0001,                 '.',  "0.0001"},
    {"first scientific below",        0.00001,                '.',  "1E-5"},
    {"fifteen nines",                 1e15 - 1,               '.',  "999999999999999"},
    {"first scientific above",        1e15,                   '.',  "1E15"},
    {"rounded to 15 digits",          1.234567890123456e15,   '.',  "1.23456789012346E15"},
    {"negative",                      -2.5,                   '.',  "-2.5"},
    {"small scientific",              1.5e-300,               '.',  "1.5E-300"},
    {"zero",                          0.0,                    '.',  "0"},
    {"negative zero",                 -0.0,                   '.',  "0"},
    {"integer digits padded",         1.2e14,                 '.',  "120000000000000"},
    {"integer digits rounded",        123456789012345.6,      '.',  "123456789012346"},
    {"carry out of the first digit",  999999999999999.5,      '.',  "1E15"},
    {"carry into a new decade",       99999999999999.99,      '.',  "100000000000000"},
    {"just below a power of ten",     0x1.c6bf52633ffffp+49,  '.',  "1E15"},
    {"just below 0.001",              0x1.0624dd2f1a9fbp-10,  '.',  "0.001"},
    {"fixed down to 10^-4",           9.99999999999995e-4,    '.',  "0.000999999999999995"},
    {"18 digits round before 15",     1.745790119494355e207,  '.',  "1.74579011949436E207"},
    {"scaled digits reach 10^18",     1e153,                  '.',  "1E153"},
    {"smallest denormal",             0x1p-1074,              '.',  "4.94065645841247E-324"},
    {"denormal",                      0x3p-1074,              '.',  "1.48219693752374E-323"},
    {"smallest normal",               -DBL_MIN,               '.',  "-2.2250738585072E-308"},
    {"largest double",                DBL_MAX,                '.',  "1.79769313486232E308"},
    {"comma: half",                   0.5,                    ',',  "0,5"},
    {"comma: scientific",             1.5e-300,               ',',  "1,5E-300"},
    {"comma: integer",                680.0,                  ',',  "680"},
};
// clang-format on

struct ArithmeticCase {
    const char* name;
    const char* a;
    const char* operation;
    const char* b;
    std::string result; // text of the stored result, or the error message
};

// clang-format off
const ArithmeticCase kArithmetic[] = {
    {"frequency",                                          "340",                     "/",  "0.5",     "680"},
    {"wavelength",                                         "1",                       "/",  "3",       "0.333333333333333"},
    {"speed",                                              "680",                     "*",  "0.5",     "340"},
    {"division by zero",                                   "1",                       "/",  "0",       kDivideByZero},
    {"negative by zero",                                   "-1",                      "/",  "0",       kDivideByZero},
    {"by negative zero",                                   "1",                       "/",  "-0",      kDivideByZero},
    {"tiny by zero",                                       "4.94065645841247E-324",   "/",  "0",       kDivideByZero},
    {"zero by zero",                                       "0",                       "/",  "0",       kInvalid},
    {"negative zero by zero",                              "-0",                      "/",  "0",       kInvalid},
    {"zero by a number",                                   "0",                       "/",  "5",       "0"},
    {"product overflows",                                  "1e200",                   "*",  "1e200",   kOverflow},
    {"quotient overflows",                                 "1e200",                   "/",  "1e-200",  kOverflow},
    {"product underflows to zero",                         "1e-200",                  "*",  "1e-200",  "0"},
    {"quotient underflows to zero",                        "1e-200",                  "/",  "1e200",   "0"},
    // A denormal keeps fewer digits than the 15 shown.
    {"denormal result",                                    "1e-300",                  "*",  "1e-10",   "9.99999999999997E-311"},
    {"denormal operand",                                   "4.94065645841247E-324",   "*",  "1e300",   "4.94065645841247E-24"},
    {"half the smallest denormal is a tie, to even zero",  "4.94065645841247E-324",   "/",  "2",       "0"},
    {"1.5 smallest denormals is a tie, to even two",       "1.48219693752374E-323",   "/",  "2",       "9.88131291682493E-324"},
    {"largest double times one",                           "1.7976931348623157e308",  "*",  "1",       "1.79769313486232E308"},
    {"largest double times two",                           "1.7976931348623157e308",  "*",  "2",       kOverflow},
};
// clang-format on

// Values per round trip: --cases=<n> (the heavy tier runs 200,000), a quick
// sample otherwise.
int Cases() {
    return testargs::Cases(20'000);
}

} // namespace

TEST_CASE_FIXTURE(ClearFlags, "parse: valid texts") {
    for (const ParseCase& c : kParseValid) {
        CAPTURE(c.name);
        Extended value = 0;
        const std::string error = ErrorOf([&] { value = ParseNumber(c.text, c.separator); });
        CHECK(error == "");
        CHECK_FLAGS_CLEAR();
        CHECK(Hex(ToBits(value)) == c.result);
    }
}

TEST_CASE_FIXTURE(ClearFlags, "parse: invalid texts") {
    for (const ParseCase& c : kParseInvalid) {
        CAPTURE(c.name);
        std::string error;
        try {
            const Extended value = ParseNumber(c.text, c.separator);
            error = "no error, value " + Hex(ToBits(value));
        } catch (const ConvertError& e) {
            error = e.what();
        }
        CHECK_FLAGS_CLEAR();
        CHECK(error == c.result);
    }
}

TEST_CASE_FIXTURE(ClearFlags, "store into a double") {
    for (const StoreCase& c : kStore) {
        CAPTURE(c.name);
        const Extended parsed = ParseNumber(c.text, '.');
        std::string actual;
        const std::string error = ErrorOf([&] { actual = Hex(StoreDouble(parsed)); });
        CHECK_FLAGS_CLEAR();
        CHECK((error.empty() ? actual : error) == c.result);
    }
}

TEST_CASE_FIXTURE(ClearFlags, "format") {
    for (const FormatCase& c : kFormat) {
        CAPTURE(c.name);
        const std::string actual = FormatNumber(c.value, c.separator);
        CHECK_FLAGS_CLEAR();
        CHECK(actual == c.text);
    }
}

TEST_CASE_FIXTURE(ClearFlags, "arithmetic of the three buttons") {
    for (const ArithmeticCase& c : kArithmetic) {
        CAPTURE(c.name);
        const double x = Field(c.a);
        const double y = Field(c.b);
        const bool divide = std::string(c.operation) == "/";
        double value = 0;
        const std::string error =
            ErrorOf([&] { value = divide ? DivideDoubles(x, y) : MultiplyDoubles(x, y); });
        CHECK_FLAGS_CLEAR();
        CHECK((error.empty() ? FormatNumber(value, '.') : error) == c.result);
    }
}

TEST_CASE_FIXTURE(ClearFlags, "the operations round once, in extended") {
    // Operands whose exact result rounds one way to double and the other way
    // through extended: the operation must be carried out in extended.
    CHECK(Hex(MultiplyDoubles(0x1.478bd3c2cf912p+0, 0x1.f583bf6848244p+0)) ==
          Hex(0x1.40d69b702e80ap+1));
    CHECK(Hex(DivideDoubles(0x1.3ea58d7916ac1p+0, 0x1.3aa70381f9869p+0)) ==
          Hex(0x1.033fef0dac0f4p+0));
    CHECK_FLAGS_CLEAR();
}

TEST_CASE_FIXTURE(ClearFlags, "flags raised before a call") {
    // Flags left by someone else must neither fail a clean operation nor survive it.
#if defined(FE_INVALID)
    const int all = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
#else
    const int all = 0; // WebAssembly has no status flags to leave raised
#endif
    std::feraiseexcept(all);
    CHECK(DivideDoubles(1, 2) == 0.5);
    CHECK_FLAGS_CLEAR();
    std::feraiseexcept(all);
    CHECK(MultiplyDoubles(3, 2) == 6.0);
    CHECK_FLAGS_CLEAR();
    std::feraiseexcept(all);
    CHECK(StoreDouble(1.5L) == 1.5);
    CHECK_FLAGS_CLEAR();
    std::feraiseexcept(all);
    CHECK(Hex(ToBits(ParseNumber("1", '.'))) == "3fff8000000000000000");
    CHECK_FLAGS_CLEAR();
    std::feraiseexcept(all);
    CHECK(FormatNumber(1.0, '.') == "1");
    CHECK_FLAGS_CLEAR();
}

TEST_CASE_FIXTURE(ClearFlags, "format and parse round trip") {
    // Fields rewritten by the calculator parse to a double with the same text.
    std::mt19937_64 random(20230); // fixed seed: a failure must reproduce
    const int cases = Cases();
    int checked = 0;
    int aboveRange = 0;
    for (int i = 0; i < cases; ++i) {
        std::uint64_t bits = random();
        switch (i % 4) {
        case 0: // any finite bit pattern
            break;
        case 1: // denormals
            bits &= 0x800fffffffffffffULL;
            break;
        case 2: // the calculator's usual magnitudes, 1e-21 .. 1e21
            bits = (bits & 0x800fffffffffffffULL) | ((0x3ffULL - 70 + (bits >> 52) % 140) << 52);
            break;
        case 3: { // a few ulps from a power of ten
            const int exponent = static_cast<int>(bits % 632) - 323;
            const double power = std::strtod(("1e" + std::to_string(exponent)).c_str(), nullptr);
            bits = std::bit_cast<std::uint64_t>(power) + (bits >> 32) % 7 - 3;
            break;
        }
        }
        const double value = std::bit_cast<double>(bits);
        if (!std::isfinite(value))
            continue;
        const std::string text = FormatNumber(value, '.');
        Extended parsed = 0;
        std::string error = ErrorOf([&] { parsed = ParseNumber(text, '.'); });
        if (!error.empty())
            FAIL(Hex(value), " formats as ", text, ", which does not parse: ", error);
        double stored = 0;
        error = ErrorOf([&] { stored = StoreDouble(parsed); });
        if (!error.empty()) {
            // Only the 15-digit text of the very largest doubles lies above the range.
            INFO(text, ": ", error);
            REQUIRE(((parsed > DBL_MAX || parsed < -DBL_MAX) &&
                     std::fabs(value) > 1.797693134862315e308));
            ++aboveRange;
            continue;
        }
        const std::string again = FormatNumber(stored, '.');
        if (again != text)
            FAIL(Hex(value), " formats as ", text, ", read back it formats as ", again);
        ++checked;
    }
    CHECK_FLAGS_CLEAR();
    CHECK(checked > cases / 20 * 19);
    MESSAGE(checked, " values round-tripped, ", aboveRange,
            " lie above the double range once rounded");
}
