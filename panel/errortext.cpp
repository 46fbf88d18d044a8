/*
 * Sorts the current exception by rethrowing it, then punctuates its message.
 */
#include "panel/errortext.h"

#include "base/errors.h"

#include <exception>

std::string ErrorBoxText(std::string message) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and get no
    // stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

std::string CurrentErrorBoxText() {
    try {
        throw;
    } catch (const AppError& error) {
        return ErrorBoxText(error.Message());
    } catch (const std::exception& error) {
        return ErrorBoxText(error.what());
    } catch (...) {
        return {};
    }
}
