// The runtime's default terminate handler prints the exception's demangled
// type to a console this program does not have, and brings the demangler in
// with it. This one replaces it at link time and simply aborts.
#include <cstdlib>

namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler();
[[noreturn]] void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx
