// UInt128 against the compiler's unsigned __int128: every operation, on edge
// operands and on a seeded random stream, must give the same bits.

#include "calc/wide.h"

#include "tests/testargs.h"

#include <doctest/doctest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef BELVANO_PORTABLE_WIDE
static_assert(std::is_same_v<Wide, UInt128>, "BELVANO_PORTABLE_WIDE must select UInt128");
#endif
// Usable in constant expressions, where MSVC's intrinsics are not.
static_assert(UInt128::FromHalves(6, 9) / 3 == UInt128::FromHalves(2, 3));

#ifdef __SIZEOF_INT128__

namespace {

using Native = unsigned __int128;

// Random operand pairs per operation: --cases=<n> (the heavy tier runs a
// million), a quick sample otherwise.
int RandomCases() {
    return testargs::Cases(50'000);
}
constexpr std::uint64_t kOnes = ~std::uint64_t(0);
constexpr std::uint64_t kTop = std::uint64_t(1) << 63;

Native ToNative(UInt128 x) {
    return (Native(x.High()) << 64) | x.Low();
}

std::string Hex(Native x) {
    char out[38];
    std::snprintf(out, sizeof out, "0x%016llx_%016llx", static_cast<unsigned long long>(x >> 64),
                  static_cast<unsigned long long>(x));
    return out;
}

std::string Mismatch(UInt128 a, UInt128 b, Native got, Native expected) {
    return "operands " + Hex(ToNative(a)) + ", " + Hex(ToNative(b)) + ": got " + Hex(got) +
           ", expected " + Hex(expected);
}

// Halves at the carries, borrows and 32-bit digit boundaries.
const std::vector<std::uint64_t> kHalves = {
    0,        1,    2,        0xFFFFFFFF, 0x100000000, 0xFFFFFFFF00000000,
    kTop - 1, kTop, kTop + 1, kOnes - 1,  kOnes};

// Every pairing of two edge halves: 0, 1, 2^63, 2^64 - 1, 2^64, 2^127, all ones...
std::vector<UInt128> EdgeOperands() {
    std::vector<UInt128> edges;
    for (std::uint64_t high : kHalves) {
        for (std::uint64_t low : kHalves)
            edges.push_back(UInt128::FromHalves(high, low));
    }
    return edges;
}

// Random operands built from 32-bit digits that are often 0, 1 or at a
// boundary, then cut to a random length: these reach the carries and the
// quotient digit corrections that uniform numbers almost never do.
class RandomOperands {
public:
    UInt128 Next() {
        std::uint64_t halves[2] = {};
        for (std::uint64_t& half : halves)
            half = (Digit() << 32) | Digit();
        return UInt128::FromHalves(halves[0], halves[1]) >> Shift();
    }
    int Shift() { return static_cast<int>(random_() % 128); }

private:
    std::uint64_t Digit() {
        static constexpr std::uint64_t kSpecial[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        const std::uint64_t pick = random_();
        return pick % 3 == 0 ? kSpecial[(pick >> 8) % 5] : (pick >> 32);
    }
    std::mt19937_64 random_{20240611};
};

enum class Op { Add, Sub, Mul, Div, Mod, And, Or, Eq, Ne, Lt, Le, Gt, Ge };

// The same source text for both types; comparisons give 0 or 1.
template <typename T> T Apply(Op op, T a, T b) {
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Sub:
        return a - b;
    case Op::Mul:
        return a * b;
    case Op::Div:
        return a / b;
    case Op::Mod:
        return a % b;
    case Op::And:
        return a & b;
    case Op::Or:
        return a | b;
    case Op::Eq:
        return T(a == b);
    case Op::Ne:
        return T(a != b);
    case Op::Lt:
        return T(a < b);
    case Op::Le:
        return T(a <= b);
    case Op::Gt:
        return T(a > b);
    case Op::Ge:
        return T(a >= b);
    }
    return 0;
}

// The compound assignment where the operator has one.
UInt128 ApplyCompound(Op op, UInt128 a, UInt128 b) {
    switch (op) {
    case Op::Add:
        return a += b;
    case Op::Sub:
        return a -= b;
    case Op::Mul:
        return a *= b;
    case Op::Div:
        return a /= b;
    case Op::Mod:
        return a %= b;
    case Op::And:
        return a &= b;
    case Op::Or:
        return a |= b;
    default:
        return Apply(op, a, b);
    }
}

enum class ShiftOp { Left, Right, LeftAssign, RightAssign };

template <typename T> T ApplyShift(ShiftOp op, T a, int n) {
    switch (op) {
    case ShiftOp::Left:
        return a << n;
    case ShiftOp::Right:
        return a >> n;
    case ShiftOp::LeftAssign:
        return a <<= n;
    case ShiftOp::RightAssign:
        return a >>= n;
    }
    return 0;
}

template <class T> struct Named {
    const char* name;
    T op;
};

// clang-format off
const Named<Op> kBinary[] = {
    {"+",  Op::Add},
    {"-",  Op::Sub},
    {"*",  Op::Mul},
    {"/",  Op::Div},
    {"%",  Op::Mod},
    {"&",  Op::And},
    {"|",  Op::Or},
    {"==", Op::Eq},
    {"!=", Op::Ne},
    {"<",  Op::Lt},
    {"<=", Op::Le},
    {">",  Op::Gt},
    {">=", Op::Ge},
};

const Named<ShiftOp> kShift[] = {
    {"<<",  ShiftOp::Left},
    {">>",  ShiftOp::Right},
    {"<<=", ShiftOp::LeftAssign},
    {">>=", ShiftOp::RightAssign},
};
// clang-format on

// Each returns false at the first mismatch, which it has reported.
void Binary(Op op) {
    const bool divides = op == Op::Div || op == Op::Mod;
    int cases = 0;
    const auto check = [&](UInt128 a, UInt128 b) {
        if (divides && b == 0)
            return true;
        ++cases;
        const Native expected = Apply(op, ToNative(a), ToNative(b));
        for (const UInt128 got : {Apply(op, a, b), ApplyCompound(op, a, b)}) {
            if (ToNative(got) != expected) {
                FAIL_CHECK(Mismatch(a, b, ToNative(got), expected));
                return false;
            }
        }
        return true;
    };

    const std::vector<UInt128> edges = EdgeOperands();
    for (const UInt128 a : edges) {
        for (const UInt128 b : edges) {
            if (!check(a, b))
                return;
        }
    }
    // A 64-bit divisor against dividends whose high half lies just
    // below, at and above it: the quotient's high half is 0, 1 or more.
    for (std::uint64_t divisor : kHalves) {
        for (std::uint64_t high : {divisor - 1, divisor, divisor + 1}) {
            for (std::uint64_t low : kHalves) {
                if (!check(UInt128::FromHalves(high, low), divisor))
                    return;
            }
        }
    }
    const int edgeCases = cases;

    RandomOperands random;
    const int kRandomCases = RandomCases();
    for (int i = 0; i < kRandomCases; ++i) {
        const UInt128 a = random.Next();
        UInt128 b = random.Next();
        while (divides && b == 0)
            b = random.Next();
        if (!check(a, b))
            return;
    }
    MESSAGE(edgeCases, " edge and ", cases - edgeCases, " random operand pairs");
}

void Shift(ShiftOp op) {
    int cases = 0;
    const auto check = [&](UInt128 a, int n) {
        ++cases;
        const Native expected = ApplyShift(op, ToNative(a), n);
        const Native got = ToNative(ApplyShift(op, a, n));
        if (got == expected)
            return true;
        FAIL_CHECK(Mismatch(a, n, got, expected));
        return false;
    };
    for (const UInt128 a : EdgeOperands()) {
        for (int n = 0; n < 128; ++n) {
            if (!check(a, n))
                return;
        }
    }
    RandomOperands random;
    const int kRandomCases = RandomCases();
    for (int i = 0; i < kRandomCases; ++i) {
        const UInt128 a = random.Next();
        if (!check(a, random.Shift()))
            return;
    }
    MESSAGE(cases, " shifts");
}

} // namespace

TEST_CASE("UInt128: binary operations against unsigned __int128") {
    for (const Named<Op>& binary : kBinary) {
        CAPTURE(binary.name);
        Binary(binary.op);
    }
}

TEST_CASE("UInt128: shifts against unsigned __int128") {
    for (const Named<ShiftOp>& shift : kShift) {
        CAPTURE(shift.name);
        Shift(shift.op);
    }
}

// Construction from the built-in integers, conversion back, increment.
TEST_CASE("UInt128: conversions and increments against unsigned __int128") {
    const auto from = [](auto value) {
        CHECK(Hex(ToNative(UInt128(value))) == Hex(Native(value)));
    };
    from(0);
    from(1);
    from(-1);
    from(true);
    from(static_cast<signed char>(-2));
    from(std::numeric_limits<std::int64_t>::min());
    from(std::numeric_limits<std::int64_t>::max());
    from(kOnes);
    from(0xFFFFFFFFu);
    const UInt128 implicit = kTop;
    CHECK(Hex(ToNative(implicit)) == Hex(kTop));

    int cases = 0;
    const auto check = [&](UInt128 a) {
        ++cases;
        const Native n = ToNative(a);
        UInt128 incremented = a;
        const bool same = static_cast<std::uint64_t>(a) == static_cast<std::uint64_t>(n) &&
                          static_cast<std::int64_t>(a) == static_cast<std::int64_t>(n) &&
                          static_cast<std::uint32_t>(a) == static_cast<std::uint32_t>(n) &&
                          static_cast<bool>(a) == static_cast<bool>(n) &&
                          ToNative(++incremented) == n + 1;
        if (!same)
            FAIL_CHECK(Hex(n));
        return same;
    };
    for (const UInt128 a : EdgeOperands()) {
        if (!check(a))
            return;
    }
    RandomOperands random;
    const int kRandomCases = RandomCases();
    for (int i = 0; i < kRandomCases; ++i) {
        if (!check(random.Next()))
            return;
    }
    MESSAGE(cases, " conversions and increments");
}

#else

// Nothing to compare against here; the builds that have __int128 run it.
TEST_CASE("UInt128: no unsigned __int128 to compare with" * doctest::skip()) {
    MESSAGE("nothing to compare");
}

#endif
