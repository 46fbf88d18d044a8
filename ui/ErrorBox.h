#pragma once
// The application-wide error box and the one trap every handler runs in.

#include <QMessageBox>
#include <QString>

#include <concepts>
#include <string>
#include <utility>

// Shows an application-modal message box with one OK button and waits for it.
// Its text is always shown literally, never as rich text: it may hold what the
// user typed or a path found on disk.
void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QWidget* owner);

// Shows the modal error box: critical icon, one OK button, the application
// title as caption. Returns when the user dismisses it.
void ShowError(const std::string& message);
// The same box with its text as it stands (see ErrorBoxText).
void ShowErrorText(const std::string& text);

// Reports the exception being handled: its message for the program's own and
// standard errors, an empty box for anything else. Call only from a catch block.
void ShowCurrentError() noexcept;

// Runs a handler inside the trap: an error ends the handler where it was
// raised and goes to the error box; nothing escapes into Qt's event loop.
// Returns whether the handler ran to its end.
template <class Handler> bool RunTrapped(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}

// A slot that runs a member handler of a window inside the trap, for connect().
// The handler may be one the window takes from a base (MainFormCommands).
template <class Window, class Owner>
requires std::derived_from<Window, Owner>
auto Trapped(Window* window, void (Owner::*handler)()) {
    return [window, handler]() { RunTrapped([&] { (window->*handler)(); }); };
}
