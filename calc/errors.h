#pragma once
// The program's error kinds. Every one carries the exact text shown to the user.

#include <stdexcept>
#include <string>

// Base of every error the program reports itself.
class AppError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not a number: "'<text>' is not a valid floating point value".
class ConvertError : public AppError {
public:
    using AppError::AppError;
};

// The three arithmetic failures of the calculator.
class MathError : public AppError {
public:
    using AppError::AppError;
};

class FloatOverflow : public MathError {
public:
    FloatOverflow() : MathError("Floating point overflow") {}
};

class FloatDivideByZero : public MathError {
public:
    FloatDivideByZero() : MathError("Floating point division by zero") {}
};

class FloatInvalidOperation : public MathError {
public:
    FloatInvalidOperation() : MathError("Invalid floating point operation") {}
};
