#pragma once
// The command line of a test program, for the few tests that are handed a
// file by their registration (doctest's own options are left to doctest).

#include <string>
#include <string_view>

namespace testargs {

// The value of "--<name>=<value>" on the command line, or "" without one.
std::string Value(std::string_view name);

// Random cases per check: --cases=<n> (the heavy tier's count), or the
// quick sample given.
int Cases(int quick);

} // namespace testargs
