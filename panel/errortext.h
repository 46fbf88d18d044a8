#pragma once
// What the error box says, for every front-end.

#include <string>

// The text the error box shows for an error's message: the message with "."
// appended when it is not empty and its last byte (unsigned) lies above '.',
// so a text ending in a letter, digit or Chinese character gets one, and one
// ending in ".", " ", "!", ")", "," or "-" does not.
std::string ErrorBoxText(std::string message);

// The error box text for the exception being handled: the message of the
// program's own errors (whole, NULs included) and of standard ones, an empty
// message for anything else. Call only inside a catch block.
std::string CurrentErrorBoxText();
