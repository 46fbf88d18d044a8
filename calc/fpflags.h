#pragma once
// Clearing the floating-point exception flags, which the conversions and the
// calculator's arithmetic must never leave behind.

#include <cfenv>

// Clears every exception flag. On x86 the two flag sets are read and cleared
// directly: feclearexcept rewrites the whole x87 environment and costs more
// than a whole conversion, and most calls find the SSE flags already clear.
inline void ClearFloatFlags() noexcept {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // Reading the x87 status first would wait for every pending operation;
    // fnclex alone does not.
    __asm__ volatile("fnclex");
    unsigned int csr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    if (csr & 0x3F) {
        csr &= ~0x3Fu;
        __asm__ volatile("ldmxcsr %0" : : "m"(csr));
    }
#else
    std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

// Clears the flags that are set. Reading the x87 status waits for pending
// x87 work, so this suits code whose x87 results are already in hand.
inline void ClearSetFloatFlags() noexcept {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    unsigned short status = 0;
    __asm__ volatile("fnstsw %0" : "=am"(status));
    if (status & 0x3F)
        __asm__ volatile("fnclex");
    unsigned int csr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    if (csr & 0x3F) {
        csr &= ~0x3Fu;
        __asm__ volatile("ldmxcsr %0" : : "m"(csr));
    }
#else
    std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

// Clears the flags when the scope ends.
class ClearFlagsOnExit {
public:
    ClearFlagsOnExit() = default;
    ClearFlagsOnExit(const ClearFlagsOnExit&) = delete;
    ClearFlagsOnExit& operator=(const ClearFlagsOnExit&) = delete;
    ~ClearFlagsOnExit() { ClearFloatFlags(); }
};
