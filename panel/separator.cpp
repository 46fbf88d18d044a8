#include "panel/separator.h"

namespace {

// A symbol the number texts already give a meaning to would make a written
// number read back as another one ("0" shows 0.5 as 005, "E" writes 1E-5
// that no longer parses); white space and control characters would be
// invisible or skipped.
bool Harmless(unsigned char c) noexcept {
    if (c <= 0x20 || c == 0x7F)
        return false;
    if (c >= '0' && c <= '9')
        return false;
    return c != '+' && c != '-' && c != 'e' && c != 'E';
}

} // namespace

char SeparatorFromSymbol(std::string_view symbol) noexcept {
    // One ASCII character is one byte below 0x80 in UTF-8; anything longer
    // is either several characters or one that is not ASCII.
    if (symbol.size() == 1) {
        const auto c = static_cast<unsigned char>(symbol.front());
        if (c < 0x80 && Harmless(c))
            return symbol.front();
    }
    return '.';
}
