// The software extended format against the x87 unit: the same inputs must
// give the same bits, the same texts and the same failures, operation by
// operation and through the whole conversions. Every case set prints how
// many cases agreed.

#include "base/errors.h"
#include "calc/extended.h"
#include "calc/fparith.h"
#include "calc/fpflags.h"
#include "calc/numtext.h"

#include "tests/calc/hex.h"
#include "tests/testargs.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#if BELVANO_HARDWARE_EXTENDED

namespace {

#include "calc/pow10_tables.inc"

// Cases per randomised comparison: --cases=<n> (the heavy tier runs a
// million), a quick sample otherwise.
int Cases() {
    return testargs::Cases(20'000);
}

using Rng = std::mt19937_64;

std::uint64_t Below(Rng& rng, std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(rng);
}

// An outcome of either path: a value's bits or text, or an error's message.
struct Outcome {
    std::string value;
    std::string error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string Describe(const Outcome& outcome) {
    return outcome.error.empty() ? outcome.value : "error: " + outcome.error;
}

template <class F> Outcome Run(F f) {
    try {
        return {f(), {}};
    } catch (const AppError& error) {
        return {{}, error.Message()};
    }
}

// An extended value of random sign and mantissa with its biased exponent
// drawn from the given range; the mantissa's integer bit follows the
// exponent (clear for denormals), the low bits sometimes forced into
// rounding ties.
ExtendedBits RandomExtended(Rng& rng, int minBiased, int maxBiased) {
    const auto biased = static_cast<std::uint16_t>(
        minBiased + static_cast<int>(Below(rng, maxBiased - minBiased + 1)));
    std::uint64_t mantissa = rng();
    switch (Below(rng, 8)) {
    case 0: // a tie for a double: the bit below the 53 kept, nothing after it
        mantissa = (mantissa & ~std::uint64_t(0x7FF)) | 0x400;
        break;
    case 1: // few bits set
        mantissa &= rng() & rng() & rng();
        break;
    case 2: // runs of ones
        mantissa |= rng() | rng();
        break;
    default:
        break;
    }
    if (biased == 0)
        mantissa &= ~(std::uint64_t(1) << 63);
    else
        mantissa |= std::uint64_t(1) << 63;
    const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
    return {static_cast<std::uint16_t>(sign | biased), mantissa};
}

// Zeros, infinities and quiet NaNs, the default one among them.
ExtendedBits SpecialExtended(Rng& rng) {
    const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
    switch (Below(rng, 4)) {
    case 0:
        return {sign, 0};
    case 1:
        return {static_cast<std::uint16_t>(sign | 0x7FFF), std::uint64_t(1) << 63};
    case 2:
        return {0xFFFF, std::uint64_t(3) << 62};
    default:
        return {static_cast<std::uint16_t>(sign | 0x7FFF),
                (std::uint64_t(3) << 62) | (rng() >> Below(rng, 64))};
    }
}

// An encoding the unit never produces: a pseudo-denormal (exponent zero,
// integer bit set), an unnormal (exponent neither zero nor all ones, integer
// bit clear; its mantissa may be zero), a pseudo-infinity or a pseudo-NaN
// (exponent all ones, integer bit clear), or any 80 bits at all.
ExtendedBits NonCanonicalExtended(Rng& rng) {
    constexpr std::uint64_t kInteger = std::uint64_t(1) << 63;
    const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
    const std::uint64_t fraction = (rng() & ~kInteger) >> Below(rng, 64);
    switch (Below(rng, 6)) {
    case 0:
        return {sign, kInteger | fraction};
    case 1: {
        constexpr int kBiased[] = {1, 2, 3, 16383, 0x7FFD, 0x7FFE};
        const int biased = Below(rng, 2) ? kBiased[Below(rng, std::size(kBiased))]
                                         : 1 + static_cast<int>(Below(rng, 0x7FFE));
        return {static_cast<std::uint16_t>(sign | biased), Below(rng, 4) ? fraction : 0};
    }
    case 2:
        return {static_cast<std::uint16_t>(sign | 0x7FFF), 0};
    case 3: // quiet or signalling by bit 62
        return {static_cast<std::uint16_t>(sign | 0x7FFF), fraction != 0 ? fraction : 1};
    default:
        return {static_cast<std::uint16_t>(rng()), rng()};
    }
}

// Exponent ranges that reach every edge of the two formats.
ExtendedBits InterestingExtended(Rng& rng) {
    switch (Below(rng, 9)) {
    case 8:
        return SpecialExtended(rng);
    case 0:
        return RandomExtended(rng, 0, 0x7FFE); // anywhere
    case 1:
        return RandomExtended(rng, 0, 3); // denormal and smallest normals
    case 2:
        return RandomExtended(rng, 0x7FF0, 0x7FFE); // largest
    case 3:
        return RandomExtended(rng, 16383 - 1022 - 60, 16383 - 1022 + 2); // double denormals
    case 4:
        return RandomExtended(rng, 16383 + 1020, 16383 + 1024); // double overflow
    default:
        return RandomExtended(rng, 16383 - 80, 16383 + 80); // everyday sizes
    }
}

// A double of random bits, or one of the special ones, or one near an edge.
double InterestingDouble(Rng& rng) {
    switch (Below(rng, 10)) {
    case 0:
        return std::bit_cast<double>(rng()); // anything, NaNs included
    case 1:
        return std::bit_cast<double>(rng() & 0x800FFFFFFFFFFFFFULL); // denormal or zero
    case 2: {
        constexpr double kSpecial[] = {0.0,
                                       -0.0,
                                       1.0,
                                       10.0,
                                       DBL_MAX,
                                       DBL_MIN,
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::signaling_NaN()};
        const double value = kSpecial[Below(rng, std::size(kSpecial))];
        return Below(rng, 2) ? -value : value;
    }
    case 3: // large
        return std::ldexp(1.0 + static_cast<double>(Below(rng, 1ULL << 52)) * 0x1p-52,
                          static_cast<int>(Below(rng, 200)) + 824) *
               (Below(rng, 2) ? -1 : 1);
    case 4: // small
        return std::ldexp(1.0 + static_cast<double>(Below(rng, 1ULL << 52)) * 0x1p-52,
                          -static_cast<int>(Below(rng, 200)) - 922) *
               (Below(rng, 2) ? -1 : 1);
    default: // everyday sizes
        return std::ldexp(1.0 + static_cast<double>(Below(rng, 1ULL << 52)) * 0x1p-52,
                          static_cast<int>(Below(rng, 160)) - 80) *
               (Below(rng, 2) ? -1 : 1);
    }
}

// A partner for a non-canonical operand: another one, any canonical value,
// or a signalling NaN (which the other sets have none of).
ExtendedBits PartnerExtended(Rng& rng) {
    switch (Below(rng, 4)) {
    case 0:
        return NonCanonicalExtended(rng);
    case 1: {
        const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
        const std::uint64_t payload = (rng() >> 2) >> Below(rng, 62);
        return {static_cast<std::uint16_t>(sign | 0x7FFF),
                (std::uint64_t(1) << 63) | (payload != 0 ? payload : 1)};
    }
    default:
        return InterestingExtended(rng);
    }
}

// Every flag both paths raise (the unit's denormal-operand flag has no
// counterpart and no reader).
constexpr unsigned kCompared =
    kSoftInvalid | kSoftDivideByZero | kSoftOverflow | kSoftUnderflow | kSoftInexact;

unsigned HardwareFlags() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    return ((raised & FE_INVALID) ? kSoftInvalid : 0u) |
           ((raised & FE_DIVBYZERO) ? kSoftDivideByZero : 0u) |
           ((raised & FE_OVERFLOW) ? kSoftOverflow : 0u) |
           ((raised & FE_UNDERFLOW) ? kSoftUnderflow : 0u) |
           ((raised & FE_INEXACT) ? kSoftInexact : 0u);
}

// A number text: digits with or without a separator, an exponent aimed at
// the edges of the formats, sometimes long runs of digits or zeros, spaces,
// and now and then a character that makes it invalid.
std::string RandomNumberText(Rng& rng) {
    std::string text;
    if (Below(rng, 8) == 0)
        text.append(Below(rng, 3), ' ');
    if (const auto sign = Below(rng, 4); sign < 2)
        text += sign == 0 ? '-' : '+';

    std::size_t digits = 1 + Below(rng, 25);
    if (Below(rng, 50) == 0)
        digits = 20 + Below(rng, 60);
    if (Below(rng, 4000) == 0)
        digits = 300 + Below(rng, 5000);
    std::size_t zeros = 0; // after the separator, before the digits
    if (Below(rng, 10) == 0)
        zeros = Below(rng, 40);
    if (Below(rng, 4000) == 0)
        zeros = 4900 + Below(rng, 300);

    std::string body;
    for (std::size_t i = 0; i < digits; ++i)
        body += static_cast<char>('0' + Below(rng, 10));
    const auto point = Below(rng, 3);
    if (zeros != 0) {
        text += "0.";
        text.append(zeros, '0');
        text += body;
    } else if (point == 0) {
        text += body;
    } else {
        const std::size_t at = Below(rng, digits + 1);
        text += body.substr(0, at);
        text += '.';
        text += body.substr(at);
    }

    if (Below(rng, 3) != 0) {
        text += Below(rng, 2) ? 'E' : 'e';
        // The decimal exponent the value should land near, minus the digits.
        constexpr int kTargets[] = {0,     1,     18,    19,    308,   309,   324,
                                    4930,  4931,  4932,  4933,  -4931, -4932, -4933,
                                    -4950, -4951, -4952, -4966, -4967, -4968, -5120};
        int exponent = static_cast<int>(Below(rng, 600)) - 300;
        if (Below(rng, 2) == 0) {
            exponent = kTargets[Below(rng, std::size(kTargets))] - static_cast<int>(digits) +
                       static_cast<int>(Below(rng, 5)) - 2;
        }
        if (exponent < 0 || Below(rng, 8) == 0)
            text += exponent < 0 ? '-' : '+';
        text += std::to_string(std::abs(exponent));
    }
    if (Below(rng, 8) == 0)
        text.append(Below(rng, 3), ' ');
    if (Below(rng, 30) == 0) {
        constexpr char kJunk[] = " +-.,eE0x\t";
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(Below(rng, text.size() + 1)),
                    kJunk[Below(rng, sizeof kJunk - 1)]);
    }
    return text;
}

} // namespace

// Flags the software path keeps are its own; each case starts clear.
struct ClearFlags {
    ClearFlags() { ClearFloatFlags<SoftExtended>(); }
};

TEST_CASE_FIXTURE(ClearFlags, "extended: the power-of-ten tables agree with the literals") {
    // The literals the compiler reads and the images the software path uses.
    const auto check = [](const auto& literals, const auto& images) {
        REQUIRE(std::size(literals) == std::size(images));
        for (std::size_t i = 0; i < std::size(images); ++i)
            CHECK(Hex(ToBits(literals[i])) == Hex(images[i]));
    };
    check(kPow10Small, kPow10SmallBits);
    check(kPow10Mid, kPow10MidBits);
    check(kPow10Big, kPow10BigBits);
}

TEST_CASE_FIXTURE(ClearFlags, "extended: operations on raw operands, bits and flags") {
    // Each operation on raw extended operands: bits and flags.
    const int kCases = Cases();
    for (const char op : {'*', '/', '+', '-'}) {
        CAPTURE(op);
        Rng rng(0xB31FA0 + static_cast<unsigned char>(op));
        for (int i = 0; i < kCases; ++i) {
            const ExtendedBits a = InterestingExtended(rng);
            ExtendedBits b = InterestingExtended(rng);
            if (op == '+' || op == '-') {
                // Addition mostly meets operands of nearby size.
                if (Below(rng, 2) == 0) {
                    const int biased = a.signExponent & 0x7FFF;
                    b = RandomExtended(rng, std::max(0, biased - 70),
                                       std::min(0x7FFE, biased + 70));
                }
            }
            const long double x = HardwareFromBits(a);
            const long double y = HardwareFromBits(b);
            std::feclearexcept(FE_ALL_EXCEPT);
            volatile long double hardware = 0;
            switch (op) {
            case '*':
                hardware = x * y;
                break;
            case '/':
                hardware = x / y;
                break;
            case '+':
                hardware = x + y;
                break;
            default:
                hardware = x - y;
                break;
            }
            const unsigned hardwareFlags = HardwareFlags();

            ClearFloatFlags<SoftExtended>();
            const SoftExtended p = SoftExtended::FromBits(a);
            const SoftExtended q = SoftExtended::FromBits(b);
            const SoftExtended software = op == '*'   ? p * q
                                          : op == '/' ? p / q
                                          : op == '+' ? p + q
                                                      : p - q;
            const unsigned softwareFlags = SoftFlags() & kCompared;

            const std::string expected = Hex(ToBits(static_cast<long double>(hardware)));
            if (Hex(software.Bits()) != expected || softwareFlags != hardwareFlags) {
                FAIL(Hex(a), " ", op, " ", Hex(b), ": unit ", expected, " flags ", hardwareFlags,
                     ", software ", Hex(software.Bits()), " flags ", softwareFlags);
            }
        }
        MESSAGE(op, ": ", kCases, " cases agree");
    }
}

TEST_CASE_FIXTURE(ClearFlags, "extended: conversions") {
    // double -> extended, extended -> double and rounding to an integer.
    const int kCases = Cases();
    Rng rng(0xC0417);
    for (int i = 0; i < kCases; ++i) {
        const double d = InterestingDouble(rng);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile long double widened = d;
        const unsigned widenFlags = HardwareFlags();
        ClearFloatFlags<SoftExtended>();
        const SoftExtended soft(d);
        REQUIRE(Hex(soft.Bits()) == Hex(ToBits(static_cast<long double>(widened))));
        REQUIRE((SoftFlags() & kCompared) == widenFlags);

        const ExtendedBits e = InterestingExtended(rng);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile double narrowed = static_cast<double>(HardwareFromBits(e));
        const unsigned narrowFlags = HardwareFlags();
        ClearFloatFlags<SoftExtended>();
        const auto softNarrowed = static_cast<double>(SoftExtended::FromBits(e));
        if (Hex(softNarrowed) != Hex(narrowed) || (SoftFlags() & kCompared) != narrowFlags) {
            FAIL("to double ", Hex(e), ": unit ", Hex(narrowed), " flags ", narrowFlags,
                 ", software ", Hex(softNarrowed), " flags ", SoftFlags() & kCompared);
        }

        // Integers: mostly in range, with halves to test the ties.
        ExtendedBits n = RandomExtended(rng, 16383 - 3, 16383 + 64);
        if (Below(rng, 4) == 0)
            n.mantissa &= ~std::uint64_t(0) << Below(rng, 64);
        std::feclearexcept(FE_ALL_EXCEPT);
        const long long integer = std::llrint(HardwareFromBits(n));
        const unsigned integerFlags = HardwareFlags();
        ClearFloatFlags<SoftExtended>();
        const std::int64_t softInteger = RoundToInt64(SoftExtended::FromBits(n));
        if (softInteger != integer || (SoftFlags() & kCompared) != integerFlags) {
            FAIL("to integer ", Hex(n), ": unit ", integer, ", software ", softInteger);
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    MESSAGE("conversions: ", kCases, " cases of each agree");
}

TEST_CASE_FIXTURE(ClearFlags, "extended: parse") {
    const int kCases = Cases();
    Rng rng(0x9A25E);
    int invalid = 0;
    for (int i = 0; i < kCases; ++i) {
        const std::string text = RandomNumberText(rng);
        const char separator = Below(rng, 16) == 0 ? ',' : '.';
        const Outcome hardware =
            Run([&] { return Hex(ToBits(ParseNumberIn<long double>(text, separator))); });
        const Outcome software =
            Run([&] { return Hex(ToBits(ParseNumberIn<SoftExtended>(text, separator))); });
        if (!(hardware == software)) {
            FAIL("parse \"", text.substr(0, 200), "\" (", separator, "): unit ", Describe(hardware),
                 ", software ", Describe(software));
        }
        invalid += hardware.error.empty() ? 0 : 1;
    }
    CHECK(std::fetestexcept(FE_ALL_EXCEPT) == 0);
    CHECK(SoftFlags() == 0u);
    MESSAGE("parse: ", kCases, " texts agree (", invalid, " of them invalid in both)");
}

TEST_CASE_FIXTURE(ClearFlags, "extended: store into a double") {
    const int kCases = Cases();
    Rng rng(0x5702E);
    int failures = 0;
    for (int i = 0; i < kCases; ++i) {
        const ExtendedBits bits = InterestingExtended(rng);
        const Outcome hardware =
            Run([&] { return Hex(StoreDoubleIn<long double>(HardwareFromBits(bits))); });
        const Outcome software =
            Run([&] { return Hex(StoreDoubleIn<SoftExtended>(SoftExtended::FromBits(bits))); });
        if (!(hardware == software)) {
            FAIL("store ", Hex(bits), ": unit ", Describe(hardware), ", software ",
                 Describe(software));
        }
        failures += hardware.error.empty() ? 0 : 1;
    }
    CHECK(std::fetestexcept(FE_ALL_EXCEPT) == 0);
    MESSAGE("store: ", kCases, " values agree (", failures, " overflow in both)");
}

TEST_CASE_FIXTURE(ClearFlags, "extended: format") {
    const int kCases = Cases();
    int cases = 0;
    const auto compare = [&cases](double value) {
        const char separator = cases % 16 == 0 ? ',' : '.';
        const std::string hardware = FormatNumberIn<long double>(value, separator);
        const std::string software = FormatNumberIn<SoftExtended>(value, separator);
        ++cases;
        if (hardware != software) {
            FAIL("format ", Hex(value), ": unit ", hardware, ", software ", software);
        }
    };
    // Beside every power of ten a double can be near, a few steps each way.
    for (int p = -324; p <= 308; ++p) {
        const double power = std::pow(10.0, p);
        double below = power;
        double above = power;
        for (int k = 0; k < 8; ++k) {
            compare(below);
            compare(-above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, HUGE_VAL);
        }
    }
    for (const double value : {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.5, 1e15, 1e16})
        compare(value);
    Rng rng(0xF0F0F);
    while (cases < kCases)
        compare(InterestingDouble(rng));
    CHECK(std::fetestexcept(FE_ALL_EXCEPT) == 0);
    MESSAGE("format: ", cases, " doubles agree");
}

TEST_CASE_FIXTURE(ClearFlags, "extended: the calculator's operations") {
    // The calculator's operations, failures included.
    const int kCases = Cases();
    for (const char op : {'/', '*'}) {
        CAPTURE(op);
        Rng rng(0xA217 + static_cast<unsigned char>(op));
        int failures = 0;
        for (int i = 0; i < kCases; ++i) {
            const double a = InterestingDouble(rng);
            const double b = InterestingDouble(rng);
            const Outcome hardware = Run([&] {
                return Hex(op == '/' ? DivideDoublesIn<long double>(a, b)
                                     : MultiplyDoublesIn<long double>(a, b));
            });
            const Outcome software = Run([&] {
                return Hex(op == '/' ? DivideDoublesIn<SoftExtended>(a, b)
                                     : MultiplyDoublesIn<SoftExtended>(a, b));
            });
            if (!(hardware == software)) {
                FAIL(Hex(a), " ", op, " ", Hex(b), ": unit ", Describe(hardware), ", software ",
                     Describe(software));
            }
            failures += hardware.error.empty() ? 0 : 1;
        }
        CHECK(std::fetestexcept(FE_ALL_EXCEPT) == 0);
        MESSAGE(op, ": ", kCases, " pairs agree (", failures, " failing in both)");
    }
}

TEST_CASE_FIXTURE(ClearFlags, "extended: non-canonical encodings") {
    // Encodings the unit never produces, through every operation both paths
    // have: it rejects unnormals, pseudo-infinities and pseudo-NaNs as invalid
    // operands and takes pseudo-denormals for the values they denote.
    const int kNonCanonicalCases = std::max(1, Cases() / 5);
    for (const std::string op :
         {"+", "-", "*", "/", "==", "<", "<=", "to double", "to integer", "store", "classify"}) {
        CAPTURE(op);
        Rng rng(0x40C4 + static_cast<unsigned>(std::hash<std::string>{}(op)));
        // Which compare instruction a compiler picks for an ordered comparison
        // decides whether a quiet NaN raises invalid; then only the answers count.
        const bool ordered = op == "<" || op == "<=";
        const auto withFlags = [](const std::string& answer, unsigned flags) {
            return answer + " flags " + std::to_string(flags);
        };
        const auto quietNaN = [](ExtendedBits bits) {
            return (bits.signExponent & 0x7FFF) == 0x7FFF && (bits.mantissa >> 62) == 3;
        };
        for (int i = 0; i < kNonCanonicalCases; ++i) {
            ExtendedBits a = NonCanonicalExtended(rng);
            ExtendedBits b = PartnerExtended(rng);
            if (Below(rng, 2) == 0)
                std::swap(a, b);
            const long double x = HardwareFromBits(a);
            const long double y = HardwareFromBits(b);
            const SoftExtended p = SoftExtended::FromBits(a);
            const SoftExtended q = SoftExtended::FromBits(b);
            std::string hardware;
            std::string software;
            ClearFloatFlags<SoftExtended>();
            if (op.size() == 1 && std::string_view("+-*/").find(op[0]) != std::string_view::npos) {
                const char c = op[0];
                volatile long double u = x;
                volatile long double v = y;
                volatile long double result = c == '*'   ? u * v
                                              : c == '/' ? u / v
                                              : c == '+' ? u + v
                                                         : u - v;
                hardware =
                    withFlags(Hex(ToBits(static_cast<long double>(result))), HardwareFlags());
                const SoftExtended soft = c == '*'   ? p * q
                                          : c == '/' ? p / q
                                          : c == '+' ? p + q
                                                     : p - q;
                software = withFlags(Hex(soft.Bits()), SoftFlags() & kCompared);
            } else if (op == "==" || ordered) {
                volatile long double u = x;
                volatile long double v = y;
                volatile bool answer = op == "==" ? u == v : op == "<" ? u < v : u <= v;
                const unsigned hardwareFlags = HardwareFlags();
                const bool soft = op == "==" ? p == q : op == "<" ? p < q : p <= q;
                const unsigned softFlags = SoftFlags() & kCompared;
                const bool compareFlags = !ordered || !(quietNaN(a) || quietNaN(b));
                hardware = withFlags(std::to_string(answer), compareFlags ? hardwareFlags : 0);
                software = withFlags(std::to_string(soft), compareFlags ? softFlags : 0);
            } else if (op == "to double") {
                volatile long double u = x;
                volatile double narrowed = static_cast<double>(u);
                hardware = withFlags(Hex(narrowed), HardwareFlags());
                const auto soft = static_cast<double>(p);
                software = withFlags(Hex(soft), SoftFlags() & kCompared);
            } else if (op == "to integer") {
                const long long integer = std::llrint(x);
                hardware = withFlags(std::to_string(integer), HardwareFlags());
                const std::int64_t soft = RoundToInt64(p);
                software = withFlags(std::to_string(soft), SoftFlags() & kCompared);
            } else if (op == "store") {
                hardware = Describe(Run([&] { return Hex(StoreDoubleIn<long double>(x)); }));
                software = Describe(Run([&] { return Hex(StoreDoubleIn<SoftExtended>(p)); }));
            } else {
                // Answers only: the unit's NaN test is a comparison, which raises
                // invalid for some operands; the software one raises nothing.
                const auto classify = [](auto value, auto sign) {
                    return "nan " + std::to_string(IsNaN(value)) + " inf " +
                           std::to_string(IsInf(value)) + " sign " +
                           std::to_string(SignBit(value)) + " copysign " +
                           Hex(ToBits(CopySign(value, sign))) + " negated " + Hex(ToBits(-value));
                };
                hardware = classify(x, y);
                software = classify(p, q);
            }
            if (hardware != software) {
                FAIL(Hex(a), " ", op, " ", Hex(b), ": unit ", hardware, ", software ", software);
            }
        }
        std::feclearexcept(FE_ALL_EXCEPT);
        MESSAGE(op, ": ", kNonCanonicalCases, " cases agree");
    }
}

#else

TEST_CASE("extended: long double is not the extended format here" * doctest::skip()) {
    MESSAGE("nothing to compare");
}

#endif
