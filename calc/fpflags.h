#pragma once
// Clearing the floating-point exception flags, which the conversions and the
// calculator's arithmetic must never leave behind: ClearFloatFlags<X>()
// clears them now, a ClearFloatFlagsOnExit<X> when its scope ends. X is the
// extended format the code computes in; the software one keeps flags of its
// own, cleared with the unit's.
//
// The compiler sees no link between a floating-point operation and the flags
// it raises. Every statement below clobbers memory, so operands and results
// that go through memory (volatile copies, stores) stay on their side of a
// clear. A result that stays in registers is held by nothing: send it
// through Keep before the clear.

#include "calc/softextended.h"

#include <atomic>
#include <cfenv>
#include <type_traits>

namespace fpflags_detail {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

// The two flag sets are cleared directly: feclearexcept rewrites the whole
// x87 environment and costs more than a whole conversion. Each is read
// first and cleared only when a flag is set: fnclex costs more than fnstsw,
// and formatting and the software format mostly leave the unit's clear.
inline void ClearUnitFlags() noexcept {
    unsigned short status = 0;
    __asm__ volatile("fnstsw %0" : "=am"(status) : : "memory");
    if (status & 0x3F)
        __asm__ volatile("fnclex" : : : "memory");
    unsigned int csr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(csr) : : "memory");
    if (csr & 0x3F) {
        csr &= ~0x3Fu;
        __asm__ volatile("ldmxcsr %0" : : "m"(csr) : "memory");
    }
}

template <class T> T Keep(T value) noexcept {
    // An x87 result may stay on the register stack; others go to memory.
    if constexpr (std::is_same_v<T, long double>)
        __asm__ volatile("" : "+t"(value) : : "memory");
    else
        __asm__ volatile("" : "+m"(value) : : "memory");
    return value;
}

#else

inline void ClearUnitFlags() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}

template <class T> T Keep(T value) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __asm__ volatile("" : "+m"(value) : : "memory");
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
    return value;
}

#endif

} // namespace fpflags_detail

// Clears every exception flag: the unit's, and format X's own.
template <class X> void ClearFloatFlags() noexcept {
    if constexpr (std::is_same_v<X, SoftExtended>)
        softextended_detail::ClearFlags();
    fpflags_detail::ClearUnitFlags();
}

// Clears every flag, as ClearFloatFlags<X> does, when the scope ends.
template <class X> class ClearFloatFlagsOnExit {
public:
    ClearFloatFlagsOnExit() = default;
    ClearFloatFlagsOnExit(const ClearFloatFlagsOnExit&) = delete;
    ClearFloatFlagsOnExit& operator=(const ClearFloatFlagsOnExit&) = delete;
    ~ClearFloatFlagsOnExit() { ClearFloatFlags<X>(); }

    // Returns value once the operations that computed it have run, so that
    // none of them is moved past the clear at the end of the scope.
    template <class T> static T Keep(T value) noexcept { return fpflags_detail::Keep(value); }
};
