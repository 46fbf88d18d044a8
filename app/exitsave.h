#pragma once
// Saving the settings when the program is ended by exit() from inside the
// event loop, as Qt does when the connection to the display breaks (a desktop
// crash, a killed X server): no window is destroyed then, so the main
// window's settings holder would never save.

class TIniDatas;

// While it exists, an exit() saves settings once, as the close box would; a
// failure goes to standard error only, since nothing can be shown any more.
// Destroy it before the settings holder: the normal way out saves there.
class SaveOnExit {
public:
    explicit SaveOnExit(TIniDatas& settings);
    ~SaveOnExit();

    SaveOnExit(const SaveOnExit&) = delete;
    SaveOnExit& operator=(const SaveOnExit&) = delete;
};
