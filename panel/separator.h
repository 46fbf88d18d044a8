#pragma once
// The decimal separator the fields use, from the user's locale.

#include <string_view>

// The separator for a locale whose decimal symbol is `symbol` (UTF-8): the
// symbol when it is exactly one ASCII character that no number text uses
// otherwise (not a digit, sign, "e" or "E", white space or a control
// character), "." otherwise. Each
// front-end reads the symbol from its platform at start-up and again when
// the user changes it, and hands the result to every conversion.
char SeparatorFromSymbol(std::string_view symbol) noexcept;
