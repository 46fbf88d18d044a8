#pragma once
// Enter on a focused push button.

class QPushButton;

// Makes Enter and keypad Enter press the button while it has the focus, as
// Space does. Qt leaves these keys to a dialog's default button, so outside
// a dialog they would do nothing.
void PressOnEnter(QPushButton* button);
