// The runtime's default terminate handler prints the exception's demangled
// type to a console this program does not have, and brings the demangler in
// with it. This one replaces it at link time and simply aborts.
#include <cstdlib>

// The runtime's own name, replaced on purpose.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler();  // NOLINT(bugprone-reserved-identifier)
[[noreturn]] void __verbose_terminate_handler() { // NOLINT(bugprone-reserved-identifier)
    std::abort();
}
} // namespace __gnu_cxx
