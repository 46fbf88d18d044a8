#include "calc/fparith.h"

#include "base/errors.h"
#include "calc/fpflags.h"

#include <cfenv>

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
    static double Store(long double value) {
        volatile long double in = value;
        volatile auto out = static_cast<double>(in);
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
    static double Store(SoftExtended value) { return static_cast<double>(value); }
    template <class Operation> static SoftExtended Apply(double a, double b, Operation op) {
        return op(SoftExtended(a), SoftExtended(b));
    }
};

// Rounds to double; any trapped flag set before this has already been thrown
// for, so the test sees only what the store raised.
template <class X> double Store(X value) {
    const double out = Unit<X>::Store(value);
    ThrowFor(Unit<X>::Raised());
    return out;
}

// Applies op to the two doubles widened to X, then stores the result.
template <class X, class Operation> double Compute(double a, double b, Operation op) {
    // Widening an operand raises a flag for a signalling NaN; read through
    // volatile copies, it cannot be moved before the flags are cleared.
    volatile double first = a;
    volatile double second = b;
    const ClearFloatFlagsOnExit<X> clearFlags;
    ClearFloatFlags<X>();
    const X result = Unit<X>::Apply(first, second, op);
    ThrowFor(Unit<X>::Raised());
    return Store(result);
}

} // namespace

template <class X> double StoreDoubleIn(X value) {
    const ClearFloatFlagsOnExit<X> clearFlags;
    ClearFloatFlags<X>();
    return Store(value);
}

template <class X> double DivideDoublesIn(double dividend, double divisor) {
    return Compute<X>(dividend, divisor, [](X x, X y) { return x / y; });
}

template <class X> double MultiplyDoublesIn(double a, double b) {
    return Compute<X>(a, b, [](X x, X y) { return x * y; });
}

double StoreDouble(Extended value) {
    return StoreDoubleIn<Extended>(value);
}

double DivideDoubles(double dividend, double divisor) {
    return DivideDoublesIn<Extended>(dividend, divisor);
}

double MultiplyDoubles(double a, double b) {
    return MultiplyDoublesIn<Extended>(a, b);
}

template double StoreDoubleIn<SoftExtended>(SoftExtended);
template double DivideDoublesIn<SoftExtended>(double, double);
template double MultiplyDoublesIn<SoftExtended>(double, double);
#if BELVANO_HARDWARE_EXTENDED
template double StoreDoubleIn<long double>(long double);
template double DivideDoublesIn<long double>(double, double);
template double MultiplyDoublesIn<long double>(double, double);
#endif
