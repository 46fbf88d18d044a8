#pragma once
// What a piece of test code threw, as a message to compare.

#include "base/errors.h"

#include <exception>
#include <string>

// Runs body and returns the message of what it threw: an AppError's whole
// (NUL bytes included), another exception's what(); "" when it throws nothing.
template <typename Body> std::string ErrorOf(Body body) {
    try {
        body();
    } catch (const AppError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
