// Prints the program's own path as ExecutablePath() reads it, for tests that
// run a copy of this program from where the test needs it.

#include "settings/exepath.h"

#include <cstdio>

int main() {
    const std::string path = ExecutablePath();
    std::fwrite(path.data(), 1, path.size(), stdout);
    return path.empty() ? 1 : 0;
}
