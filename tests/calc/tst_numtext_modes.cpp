// The number core under floating-point modes a caller may have set: another
// x87 precision or rounding, unmasked exceptions, SSE rounding, flush to zero
// and denormals as zero. Every answer must be the one of the default modes,
// and after every call the caller's modes must be back with no flag raised.

#include "base/errors.h"
#include "calc/extended.h"
#include "calc/fparith.h"
#include "calc/numtext.h"
#include "tests/calc/numtext_protocol.h"
#include "tests/calc/vectorfile.h"
#include "tests/testargs.h"

#include <doctest/doctest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) &&     \
    BELVANO_HARDWARE_EXTENDED

namespace {

// The x87 control word and MXCSR, and the flags of both.
struct UnitState {
    unsigned short control = 0;
    unsigned short status = 0; // its flags only
    unsigned csr = 0;
    friend bool operator==(const UnitState&, const UnitState&) = default;
};

UnitState ReadUnit() {
    UnitState state;
    __asm__ volatile("fnstcw %0" : "=m"(state.control) : : "memory");
    __asm__ volatile("fnstsw %0" : "=am"(state.status) : : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(state.csr) : : "memory");
    state.status &= 0x3F;
    return state;
}

// Flags first: one still raised would trap once a word unmasks it.
void LoadUnit(unsigned short control, unsigned csr) {
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(csr) : "memory");
}

std::string Describe(const UnitState& state) {
    char text[64];
    std::snprintf(text, sizeof text, "control %04x, status %02x, MXCSR %04x", state.control,
                  state.status, state.csr);
    return text;
}

struct Modes {
    const char* name;
    unsigned short control; // x87
    unsigned csr;           // SSE
};

// The modes the core's results are defined in: the x87 unit's at start-up,
// SSE's likewise.
constexpr Modes kDefault = {"default", 0x037F, 0x1F80};

// clang-format off
const Modes kCallers[] = {
    {"x87 at 53 bits, as Windows x64 starts",                 0x027F, 0x1F80},
    {"x87 at 24 bits",                                        0x007F, 0x1F80},
    {"x87 toward zero",                                       0x0F7F, 0x1F80},
    {"x87 upward, at 53 bits",                                0x0A7F, 0x1F80},
    {"x87 downward, at 24 bits",                              0x047F, 0x1F80},
    {"SSE toward zero, flushing to zero, denormals as zero",  0x037F, 0xFFC0},
    {"SSE upward",                                            0x037F, 0x5F80},
    // Delphi's word, and SSE likewise: a division by zero would trap.
    {"invalid, division by zero and overflow unmasked",       0x1332, 0x1900},
};
// clang-format on

// The calls after which the unit was not as the call found it, and the first.
struct Changes {
    int count = 0;
    std::string first;
};

// call() under the modes; the default modes are back before anything else.
// what() names the call in a report.
template <class W, class F>
std::string Under(const Modes& modes, Changes& changes, W what, F call) {
    LoadUnit(modes.control, modes.csr);
    const UnitState given = ReadUnit();
    std::string result = call();
    const UnitState back = ReadUnit();
    LoadUnit(kDefault.control, kDefault.csr);
    if (back != given && changes.count++ == 0)
        changes.first = what() + ": " + Describe(given) + " came back as " + Describe(back);
    return result;
}

// Puts the modes the process had back when a test case ends.
struct KeepProcessModes {
    UnitState saved = ReadUnit();
    ~KeepProcessModes() { LoadUnit(saved.control, saved.csr); }
};

template <class F> std::string ErrorOr(F f) {
    try {
        return f();
    } catch (const AppError& error) {
        return std::string("error ") + error.what();
    }
}

using Rng = std::mt19937_64;

std::uint64_t Below(Rng& rng, std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(rng);
}

// One input of every entry point: a number text, an extended value to store,
// two doubles to format, divide and multiply.
struct Inputs {
    std::string text;
    ExtendedBits extended;
    double a = 0;
    double b = 0;
};

// Finite doubles: any, denormals, the usual magnitudes, and the division's
// edges: near one, and zeros.
double RandomDouble(Rng& rng) {
    std::uint64_t bits = rng();
    switch (Below(rng, 4)) {
    case 0: // any finite bit pattern
        if ((bits >> 52 & 0x7FF) == 0x7FF)
            bits ^= std::uint64_t(1) << 62;
        break;
    case 1: // denormals
        bits &= 0x800FFFFFFFFFFFFFULL;
        break;
    case 2: // 1e-21 .. 1e21
        bits = (bits & 0x800FFFFFFFFFFFFFULL) | ((0x3FFULL - 70 + (bits >> 52) % 140) << 52);
        break;
    default: // between one and two, or a zero: the division's failures
        bits = Below(rng, 4) == 0 ? bits & 0x8000000000000000ULL
                                  : (bits & 0x800FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL;
        break;
    }
    return std::bit_cast<double>(bits);
}

// Digits, a separator and an exponent over the extended range and beyond;
// often more digits than 64 bits hold, so that the digit steps round.
std::string RandomText(Rng& rng) {
    std::string text = Below(rng, 4) == 0 ? "-" : "";
    const std::uint64_t digits = 1 + Below(rng, Below(rng, 8) == 0 ? 60 : 25);
    const std::uint64_t point = Below(rng, digits + 1);
    for (std::uint64_t i = 0; i < digits; ++i) {
        if (i == point)
            text += '.';
        text += static_cast<char>('0' + Below(rng, 10));
    }
    const int exponent = Below(rng, 2) == 0 ? static_cast<int>(Below(rng, 660)) - 330
                                            : static_cast<int>(Below(rng, 9940)) - 4990;
    return text + "e" + std::to_string(exponent);
}

ExtendedBits RandomExtended(Rng& rng) {
    // The double range and a little beyond both ends, or an extended denormal.
    const auto biased =
        static_cast<std::uint16_t>(Below(rng, 8) == 0 ? 0 : 15250 + Below(rng, 2250));
    std::uint64_t mantissa = rng();
    mantissa = biased == 0 ? mantissa >> 1 : mantissa | std::uint64_t(1) << 63;
    return {static_cast<std::uint16_t>(biased | (Below(rng, 2) << 15)), mantissa};
}

std::vector<Inputs> RandomInputs(int count) {
    Rng rng(0x5EED0D35); // fixed seed: a failure must reproduce
    std::vector<Inputs> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back(
            {RandomText(rng), RandomExtended(rng), RandomDouble(rng), RandomDouble(rng)});
    return inputs;
}

// Inputs per comparison: --cases=<n> (the heavy tier runs 200,000), a quick
// sample otherwise.
int Cases() {
    return testargs::Cases(20'000);
}

template <class X> X FromBitsIn(ExtendedBits bits) {
    if constexpr (std::is_same_v<X, SoftExtended>)
        return SoftExtended::FromBits(bits);
    else
        return HardwareFromBits(bits);
}

struct Operation {
    const char* name;
    std::string (*run)(const Inputs&);
};

// Every entry point of the core in format X.
template <class X>
const Operation kOperations[] = {
    {"parse",
     [](const Inputs& in) {
         return ErrorOr([&] { return Hex(ToBits(ParseNumberIn<X>(in.text, '.'))); });
     }},
    {"store",
     [](const Inputs& in) {
         return ErrorOr([&] { return Hex(StoreDoubleIn<X>(FromBitsIn<X>(in.extended))); });
     }},
    {"format", [](const Inputs& in) { return FormatNumberIn<X>(in.a, '.'); }},
    {"divide",
     [](const Inputs& in) { return ErrorOr([&] { return Hex(DivideDoublesIn<X>(in.a, in.b)); }); }},
    {"multiply",
     [](const Inputs& in) {
         return ErrorOr([&] { return Hex(MultiplyDoublesIn<X>(in.a, in.b)); });
     }},
};

std::string Label(const Inputs& in) {
    return in.text + " / " + Hex(in.extended) + " / " + Hex(in.a) + " " + Hex(in.b);
}

template <class X> void CompareWithDefault(const char* format, const std::vector<Inputs>& inputs) {
    for (const Operation& operation : kOperations<X>) {
        Changes atDefault;
        std::vector<std::string> expected;
        for (const Inputs& in : inputs) {
            expected.push_back(Under(
                kDefault, atDefault, [&] { return Label(in); }, [&] { return operation.run(in); }));
        }
        INFO(std::string(format), " ", std::string(operation.name));
        CHECK_MESSAGE(atDefault.count == 0, atDefault.first);
        for (const Modes& modes : kCallers) {
            INFO("caller: ", std::string(modes.name));
            Changes changes;
            int differ = 0;
            std::string first;
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                const Inputs& in = inputs[i];
                const std::string answer = Under(
                    modes, changes, [&] { return Label(in); }, [&] { return operation.run(in); });
                if (answer != expected[i] && differ++ == 0)
                    first = Label(in) + ": " + answer + " instead of " + expected[i];
            }
            CHECK_MESSAGE(differ == 0, differ, " of ", inputs.size(), " differ, first ", first);
            CHECK_MESSAGE(changes.count == 0, changes.count, " calls changed the unit, first ",
                          changes.first);
        }
    }
}

} // namespace

TEST_CASE("modes: the model's vectors under each caller's modes") {
    const KeepProcessModes keep;
    const Vectors vectors = ReadVectors(NUMTEXT_VECTORS);
    for (const Modes& modes : kCallers) {
        INFO("caller: ", std::string(modes.name));
        Changes changes;
        std::vector<std::string> answers(vectors.lines.size());
        for (const std::size_t i : vectors.requests) {
            const std::string& request = vectors.lines[i];
            answers[i] = Under(
                modes, changes, [&] { return Shorten(request); },
                [&] { return NumtextAnswer(request); });
        }
        CompareWithModel(vectors, answers);
        CHECK_MESSAGE(changes.count == 0, changes.count, " of ", vectors.requests.size(),
                      " requests changed the unit, first ", changes.first);
    }
    MESSAGE(vectors.requests.size(), " requests under each of ", std::size(kCallers),
            " callers' modes");
}

TEST_CASE("modes: every entry point in both formats, as under the default modes") {
    const KeepProcessModes keep;
    const std::vector<Inputs> inputs = RandomInputs(Cases());
    CompareWithDefault<long double>("the unit's format", inputs);
    CompareWithDefault<SoftExtended>("the software format", inputs);
    MESSAGE(inputs.size(), " inputs to each entry point under each of ", std::size(kCallers),
            " callers' modes");
}

#else

TEST_CASE("modes: no x87 unit here" * doctest::skip()) {
    MESSAGE("the core computes in software; no caller's mode reaches it");
}

#endif
