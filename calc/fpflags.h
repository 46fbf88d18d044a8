#pragma once
// Clearing the floating-point exception flags, which the conversions and the
// calculator's arithmetic must never leave behind.

#include "softextended.h"

#include <cfenv>
#include <type_traits>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

// On x86 the two flag sets are cleared directly: feclearexcept rewrites the
// whole x87 environment and costs more than a whole conversion.

// Clears the SSE flags; most calls find them clear already.
inline void ClearSseFlags() noexcept {
    unsigned int csr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    if (csr & 0x3F) {
        csr &= ~0x3Fu;
        __asm__ volatile("ldmxcsr %0" : : "m"(csr));
    }
}

// Clears every exception flag. Reading the x87 status first would wait for
// every pending x87 operation; fnclex alone does not.
inline void ClearFloatFlags() noexcept {
    __asm__ volatile("fnclex");
    ClearSseFlags();
}

// Clears the flags that are set: for code whose x87 results are already in
// hand, so that reading the status costs no wait, and which often sets none.
inline void ClearSetFloatFlags() noexcept {
    unsigned short status = 0;
    __asm__ volatile("fnstsw %0" : "=am"(status));
    if (status & 0x3F)
        __asm__ volatile("fnclex");
    ClearSseFlags();
}

#else

inline void ClearFloatFlags() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}
inline void ClearSetFloatFlags() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}

#endif

// Clears the flags an extended format X keeps apart from the unit's: the
// software format records its own.
template <class X> void ClearFormatFlags() noexcept {
    if constexpr (std::is_same_v<X, SoftExtended>)
        ClearSoftFlags();
}

// Clears every flag, the unit's and format X's, when the scope ends.
template <class X> class ClearFlagsOnExit {
public:
    ClearFlagsOnExit() = default;
    ClearFlagsOnExit(const ClearFlagsOnExit&) = delete;
    ClearFlagsOnExit& operator=(const ClearFlagsOnExit&) = delete;
    ~ClearFlagsOnExit() {
        ClearFormatFlags<X>();
        ClearFloatFlags();
    }
};
