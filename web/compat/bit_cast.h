#pragma once
// Emscripten 3.1.6's libc++ has no std::bit_cast; its clang has the builtin
// the standard one is made of. Included ahead of every source it compiles.

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From> constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
