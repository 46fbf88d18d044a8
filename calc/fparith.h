#pragma once
// The calculator's arithmetic: operations on doubles carried out in extended
// precision and rounded to double when stored. Failures are reported as
// FloatOverflow, FloatDivideByZero or FloatInvalidOperation; the
// floating-point status flags are clear again after every call.

#include "calc/extended.h"

// Rounds an extended value to double. Throws FloatOverflow when it lies beyond
// the double range; a value below it becomes a denormal or zero silently.
double StoreDouble(Extended value);

// dividend / divisor. Zero divisor: FloatDivideByZero (FloatInvalidOperation
// for zero by zero); a result beyond the double range: FloatOverflow.
double DivideDoubles(double dividend, double divisor);

// a × b. A result beyond the double range: FloatOverflow.
double MultiplyDoubles(double a, double b);

// The same operations in a chosen extended type, for comparing the software
// format with the unit's (see numtext.h).
template <class X> double StoreDoubleIn(X value);
template <class X> double DivideDoublesIn(double dividend, double divisor);
template <class X> double MultiplyDoublesIn(double a, double b);

extern template double StoreDoubleIn<SoftExtended>(SoftExtended);
extern template double DivideDoublesIn<SoftExtended>(double, double);
extern template double MultiplyDoublesIn<SoftExtended>(double, double);
#if BELVANO_HARDWARE_EXTENDED
extern template double StoreDoubleIn<long double>(long double);
extern template double DivideDoublesIn<long double>(double, double);
extern template double MultiplyDoublesIn<long double>(double, double);
#endif
