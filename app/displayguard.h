#pragma once
// Start-up without a usable display.

// Qt meets a window system it cannot reach (no DISPLAY, a server that refuses
// the connection) with a page of plugin text and an abort. While a guard is
// held around the making of the application object, Qt's messages and what
// the window system's library prints are held back: if no platform could be
// started they become one line, "belvano: cannot open the display" and what
// was tried, and the program exits with status 1; otherwise they are passed
// on unchanged when the guard goes. Qt still chooses the platform as it
// always does; nothing falls back to an invisible one.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();

    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};
