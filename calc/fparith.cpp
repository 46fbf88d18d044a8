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

// volatile keeps each operation between the flag clear and the flag test.
double Store(Extended value) {
    ClearFloatFlags();
    volatile Extended in = value;
    volatile auto out = static_cast<double>(in);
    ThrowFor(std::fetestexcept(kTrapped));
    return out;
}

} // namespace

double StoreDouble(Extended value) {
    FlagScope scope;
    return Store(value);
}

double DivideDoubles(double dividend, double divisor) {
    FlagScope scope;
    volatile Extended a = dividend;
    volatile Extended b = divisor;
    volatile Extended quotient = a / b;
    ThrowFor(std::fetestexcept(kTrapped));
    return Store(quotient);
}

double MultiplyDoubles(double a, double b) {
    FlagScope scope;
    volatile Extended x = a;
    volatile Extended y = b;
    volatile Extended product = x * y;
    ThrowFor(std::fetestexcept(kTrapped));
    return Store(product);
}
