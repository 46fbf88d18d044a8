#include "panel/separator.h"

char SeparatorFromSymbol(std::string_view symbol) noexcept {
    // One ASCII character is one byte below 0x80 in UTF-8; anything longer
    // is either several characters or one that is not ASCII.
    if (symbol.size() == 1 && static_cast<unsigned char>(symbol.front()) < 0x80)
        return symbol.front();
    return '.';
}
