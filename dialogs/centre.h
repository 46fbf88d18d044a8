#pragma once

class QWidget;

// Moves a top-level window, frame included, to the middle of the available
// area of the screen the user works on: that of the active window, or the
// primary screen when no window of the program is active.
void CentreOnScreen(QWidget* window);
