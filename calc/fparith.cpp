#include "fparith.h"

#include "errors.h"
#include "fpflags.h"

#include <cfenv>

namespace {

// Arithmetic runs with every exception masked; the status flags tell what
// happened, and are cleared before and after so no call sees another's.
class FlagScope : public ClearFlagsOnExit {
public:
    FlagScope() { ClearFloatFlags(); }
};

void ThrowFor(int raised) {
    if (raised & FE_INVALID)
        throw FloatInvalidOperation();
    if (raised & FE_DIVBYZERO)
        throw FloatDivideByZero();
    if (raised & FE_OVERFLOW)
        throw FloatOverflow();
}

constexpr int kTrapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Rounds to double; any trapped flag set before this has already been thrown
// for, so the test sees only what the store raised. volatile keeps each
// operation between the flag clear and the flag test.
double Store(Extended value) {
    volatile Extended in = value;
    volatile auto out = static_cast<double>(in);
    ThrowFor(std::fetestexcept(kTrapped));
    return out;
}

// Applies op to the two doubles widened to extended, then stores the result.
template <class Operation> double Compute(double a, double b, Operation op) {
    FlagScope scope;
    volatile Extended x = a;
    volatile Extended y = b;
    volatile Extended result = op(static_cast<Extended>(x), static_cast<Extended>(y));
    ThrowFor(std::fetestexcept(kTrapped));
    return Store(result);
}

} // namespace

double StoreDouble(Extended value) {
    FlagScope scope;
    return Store(value);
}

double DivideDoubles(double dividend, double divisor) {
    return Compute(dividend, divisor, [](Extended x, Extended y) { return x / y; });
}

double MultiplyDoubles(double a, double b) {
    return Compute(a, b, [](Extended x, Extended y) { return x * y; });
}
