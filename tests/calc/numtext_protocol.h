#pragma once
// The number text core, request by request, as numtext_driver answers an
// outside model. One answer line per request line:
//
//   parse S TEXT     -> ok HEX20 | error MESSAGE   (S: separator, TEXT: rest of the line)
//   store HEX20      -> ok HEX16 | error MESSAGE
//   format S HEX16   -> ok TEXT
//   div A B, mul A B -> ok HEX16 | error MESSAGE   (A, B: doubles as HEX16)
//
// HEX20 is an extended value: sign and exponent (4 digits), then the mantissa
// with its integer bit (16 digits). HEX16 is the bit pattern of a double.
// Anything else gets "error bad request".

#include "tests/calc/hex.h" // the answers' values, as Hex writes them

#include <string>
#include <string_view>

// The answer to one request line (without its line end).
std::string NumtextAnswer(std::string_view line);
