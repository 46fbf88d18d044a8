#include "calc/fparith.h"

#include "base/errors.h"
#include "calc/fpflags.h"

#include <bit>
#include <cfenv>
#include <cstdint>

// Arithmetic runs with every exception masked; the status flags tell what
// happened, and are cleared before and after so no call sees another's.

namespace {

// What an operation raised, as SoftFlag bits.
void ThrowFor(unsigned raised) {
    if (raised & kSoftInvalid)
        throw FloatInvalidOperation();
    if (raised & kSoftDivideByZero)
        throw FloatDivideByZero();
    if (raised & kSoftOverflow)
        throw FloatOverflow();
}

// Each format computes and reads its flags its own way.
template <class X> struct Unit;

#if BELVANO_HARDWARE_EXTENDED
template <> struct Unit<long double> {
    static unsigned Raised() {
        const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        return ((raised & FE_INVALID) ? kSoftInvalid : 0u) |
               ((raised & FE_DIVBYZERO) ? kSoftDivideByZero : 0u) |
               ((raised & FE_OVERFLOW) ? kSoftOverflow : 0u);
    }
    // volatile keeps each operation between the flag clear and the flag test.
    // The stored double is read back as an integer, never loaded onto the unit.
    static std::uint64_t Store(long double value) {
        volatile long double in = value;
        volatile auto out = std::bit_cast<std::uint64_t>(static_cast<double>(in));
        return out;
    }
    template <class Operation> static long double Apply(double a, double b, Operation op) {
        volatile long double x = a;
        volatile long double y = b;
        volatile long double result = op(static_cast<long double>(x), static_cast<long double>(y));
        return result;
    }
};
#endif

template <> struct Unit<SoftExtended> {
    static unsigned Raised() { return SoftFlags(); }
    static std::uint64_t Store(SoftExtended value) {
        return std::bit_cast<std::uint64_t>(static_cast<double>(value));
    }
    template <class Operation> static SoftExtended Apply(double a, double b, Operation op) {
        return op(SoftExtended(a), SoftExtended(b));
    }
};

// Rounds to double; any trapped flag set before this has already been thrown
// for, so the test sees only what the store raised.
template <class X> std::uint64_t Store(X value) {
    const std::uint64_t out = Unit<X>::Store(value);
    ThrowFor(Unit<X>::Raised());
    return out;
}

template <class X> [[gnu::always_inline]] inline double StoreIn(X value) {
    CoreFloatScope<X> scope;
    ClearFloatFlags<X>();
    return scope.Return(Store(value));
}

// Applies op to the two doubles widened to X, then stores the result.
template <class X, class Operation>
[[gnu::always_inline]] inline double Compute(double a, double b, Operation op) {
    CoreFloatScope<X> scope;
    // Widening an operand raises a flag for a signalling NaN; read through
    // volatile copies, it cannot be moved before the flags are cleared.
    volatile double first = a;
    volatile double second = b;
    ClearFloatFlags<X>();
    const X result = Unit<X>::Apply(first, second, op);
    ThrowFor(Unit<X>::Raised());
    return scope.Return(Store(result));
}

struct Divide {
    template <class X> X operator()(X x, X y) const { return x / y; }
};

struct Multiply {
    template <class X> X operator()(X x, X y) const { return x * y; }
};

} // namespace

template <class X> BELVANO_CORE_RETURNS_DOUBLE double StoreDoubleIn(X value) {
    return StoreIn(value);
}

template <class X>
BELVANO_CORE_RETURNS_DOUBLE double DivideDoublesIn(double dividend, double divisor) {
    return Compute<X>(dividend, divisor, Divide{});
}

template <class X> BELVANO_CORE_RETURNS_DOUBLE double MultiplyDoublesIn(double a, double b) {
    return Compute<X>(a, b, Multiply{});
}

BELVANO_CORE_RETURNS_DOUBLE double StoreDouble(Extended value) {
    return StoreIn(value);
}

BELVANO_CORE_RETURNS_DOUBLE double DivideDoubles(double dividend, double divisor) {
    return Compute<Extended>(dividend, divisor, Divide{});
}

BELVANO_CORE_RETURNS_DOUBLE double MultiplyDoubles(double a, double b) {
    return Compute<Extended>(a, b, Multiply{});
}

template double StoreDoubleIn<SoftExtended>(SoftExtended);
template double DivideDoublesIn<SoftExtended>(double, double);
template double MultiplyDoublesIn<SoftExtended>(double, double);
#if BELVANO_HARDWARE_EXTENDED
template double StoreDoubleIn<long double>(long double);
template double DivideDoublesIn<long double>(double, double);
template double MultiplyDoublesIn<long double>(double, double);
#endif
