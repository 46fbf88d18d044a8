/*
 * Gives a button an event filter that turns Return or keypad Enter into a click.
 */
#include "ui/enterkey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>

namespace {

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QPushButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so that bit is ignored; Ctrl+Enter still passes
        // through.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A held key clicks once; its repeats, and presses on a disabled button, are swallowed
        // without a click.
        if (button_->isEnabled() && !key->isAutoRepeat())
            button_->click();
        return true;
    }

private:
    QPushButton* button_;
};

} // namespace

void PressOnEnter(QPushButton* button) {
    button->installEventFilter(new EnterPresses(button));
}
