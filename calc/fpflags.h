#pragma once
// The floating-point state around each call of the number core. Its results
// are defined in the x87 unit's start-up modes: 64-bit precision, rounding to
// nearest, every exception masked. A caller may have set others (a DLL, a
// host program, Windows x64's 53-bit default), so a CoreFloatScope<X> sets
// them for the call, and when its scope ends clears every exception flag and
// gives the caller's modes back. SSE's modes (MXCSR) never reach the core: it
// computes no double with SSE, it only moves them and reads their bits.
// ClearFloatFlags<X>() clears the flags now. X is the extended format the
// code computes in; the software one keeps flags of its own, cleared with the
// unit's.
//
// The compiler sees no link between a floating-point operation and the modes
// or flags. Every statement below clobbers memory, so operands and results
// that go through memory (volatile copies, stores) stay on their side of it.
// A value that stays in registers is held by nothing: send it through Keep.

#include "calc/softextended.h"

#include <atomic>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <type_traits>

// On a function that returns CoreFloatScope::Return's double: on i386 the
// result must stay in st(0) from there on, and GCC spills it and loads it
// again when not optimising.
#if defined(__i386__) && defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#define BELVANO_CORE_RETURNS_DOUBLE [[gnu::optimize("O1")]]
#else
#define BELVANO_CORE_RETURNS_DOUBLE
#endif

namespace fpflags_detail {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

// The two flag sets are cleared directly: feclearexcept rewrites the whole
// x87 environment and costs more than a whole conversion. Each is read
// first and cleared only when a flag is set: fnclex costs more than fnstsw,
// and formatting and the software format mostly leave the unit's clear.
inline void ClearX87Flags() noexcept {
    unsigned short status = 0;
    __asm__ volatile("fnstsw %0" : "=am"(status) : : "memory");
    if (status & 0x3F)
        __asm__ volatile("fnclex" : : : "memory");
}

// A 32-bit build for any x86 processor uses no SSE, and may run where there is
// none (Windows 7 runs on processors without it): nothing to clear there.
inline void ClearSseFlags() noexcept {
#if defined(__x86_64__) || defined(__SSE__)
    unsigned int csr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(csr) : : "memory");
    if (csr & 0x3F) {
        csr &= ~0x3Fu;
        __asm__ volatile("ldmxcsr %0" : : "m"(csr) : "memory");
    }
#endif
}

inline void ClearUnitFlags() noexcept {
    ClearX87Flags();
    ClearSseFlags();
}

// x87 control word: exception masks (bits 0-5), precision (8-9), rounding
// (10-11). The core's: all masked, 64 bits, to nearest.
constexpr unsigned short kX87ModeBits = 0x0F3F;
constexpr unsigned short kX87Modes = 0x033F;

// The extended format runs on the x87 unit; on i386 so do the doubles, and
// the software format's too.
#if defined(__i386__)
constexpr bool kDoublesOnX87 = true;
#else
constexpr bool kDoublesOnX87 = false;
#endif
template <class X> constexpr bool kUsesX87 = kDoublesOnX87 || std::is_same_v<X, long double>;

// The caller's control word, read when a call starts and loaded again only
// when the core's differs: the load costs more than the read.
template <class X> class CallerModes {
public:
    CallerModes() noexcept {
        if constexpr (kUsesX87<X>) {
            __asm__ volatile("fnstcw %0" : "=m"(x87_) : : "memory");
            const auto core = static_cast<unsigned short>((x87_ & ~kX87ModeBits) | kX87Modes);
            x87Differs_ = core != x87_;
            if (x87Differs_)
                __asm__ volatile("fldcw %0" : : "m"(core) : "memory");
        }
    }
    CallerModes(const CallerModes&) = delete;
    CallerModes& operator=(const CallerModes&) = delete;

    // Every flag cleared before the caller's modes are back: a flag left
    // raised under a word that unmasks it would trap the caller's next
    // operation.
    void ClearFlagsAndRestore() const noexcept {
        ClearSseFlags();
        ClearX87Flags();
        if (kUsesX87<X> && x87Differs_)
            __asm__ volatile("fldcw %0" : : "m"(x87_) : "memory");
    }

#if defined(__i386__)
    // A double is returned in st(0), and loading a denormal there raises the
    // denormal flag: the load, the clear and the caller's word are one
    // statement, so no load of the compiler's comes after the clear. It reads
    // only its operands, so nothing after it need be read from memory again.
    [[nodiscard, gnu::always_inline]] double ReturnDouble(std::uint64_t bits) const noexcept {
        ClearSseFlags();
        const unsigned char restore = kUsesX87<X> && x87Differs_ ? 1 : 0;
        double out;
        __asm__ volatile("fldl %[bits]\n\t"
                         "fnstsw %%ax\n\t"
                         "testb $0x3f, %%al\n\t"
                         "jz 1f\n\t"
                         "fnclex\n"
                         "1:\n\t"
                         "testb %[restore], %[restore]\n\t"
                         "jz 2f\n\t"
                         "fldcw %[word]\n"
                         "2:"
                         : "=t"(out)
                         : [bits] "m"(bits), [restore] "q"(restore), [word] "m"(x87_)
                         : "ax", "cc");
        return out;
    }
#else
    [[nodiscard, gnu::always_inline]] double ReturnDouble(std::uint64_t bits) const noexcept {
        ClearFlagsAndRestore();
        return std::bit_cast<double>(bits);
    }
#endif

private:
    unsigned short x87_ = 0;
    bool x87Differs_ = false;
};

template <class T> T Keep(T value) noexcept {
    // An x87 result may stay on the register stack, an integer in its
    // register; others go to memory.
    if constexpr (std::is_same_v<T, long double>)
        __asm__ volatile("" : "+t"(value) : : "memory");
    else if constexpr (std::is_integral_v<T>)
        __asm__ volatile("" : "+r"(value) : : "memory");
    else
        __asm__ volatile("" : "+m"(value) : : "memory");
    return value;
}

#else

inline void ClearUnitFlags() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Elsewhere the core computes in software; no mode of the unit reaches it.
template <class X> class CallerModes {
public:
    CallerModes() noexcept = default;
    CallerModes(const CallerModes&) = delete;
    CallerModes& operator=(const CallerModes&) = delete;
    void ClearFlagsAndRestore() const noexcept { ClearUnitFlags(); }
    [[nodiscard]] double ReturnDouble(std::uint64_t bits) const noexcept {
        ClearUnitFlags();
        return std::bit_cast<double>(bits);
    }
};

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

// One call of the core: the core's modes from here on; when the scope ends,
// every flag clear (as ClearFloatFlags<X> does) and the caller's modes back.
template <class X> class CoreFloatScope {
public:
    CoreFloatScope() noexcept = default;
    CoreFloatScope(const CoreFloatScope&) = delete;
    CoreFloatScope& operator=(const CoreFloatScope&) = delete;
    [[gnu::always_inline]] ~CoreFloatScope() {
        if (returned_)
            return;
        ClearSoftFlags();
        caller_.ClearFlagsAndRestore();
    }

    // Ends the scope early with the double of the given bits, for the
    // function's return statement: flags and modes as when the scope ends,
    // and nothing of the unit's run after.
    [[gnu::always_inline]] double Return(std::uint64_t bits) noexcept {
        ClearSoftFlags();
        const double out = caller_.ReturnDouble(bits);
        returned_ = true; // after the unit's statements: the destructor is seen to do nothing
        return out;
    }

    // Returns value pinned to this point: the operations that computed it run
    // before, those that use it after. An argument passed through it is not
    // computed on before the modes are set, a result not after they go back.
    template <class T> static T Keep(T value) noexcept { return fpflags_detail::Keep(value); }

private:
    static void ClearSoftFlags() noexcept {
        if constexpr (std::is_same_v<X, SoftExtended>)
            softextended_detail::ClearFlags();
    }

    fpflags_detail::CallerModes<X> caller_;
    bool returned_ = false;
};
