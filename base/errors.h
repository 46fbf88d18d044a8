#pragma once
// The program's error kinds. Every one carries the exact text shown to the user.

#include <stdexcept>
#include <string>

// Base of every error the program reports itself. The message is kept whole:
// what() stops at a NUL, and a field's text may hold one.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message)
        : std::runtime_error(message), message_(message) {}
    explicit AppError(const char* message) : AppError(std::string(message)) {}

    [[nodiscard]] const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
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
