#include "app/exitsave.h"

#include "base/errors.h"
#include "settings/Uinidatas.h"

#include <cstdlib>
#include <iostream>

namespace {

TIniDatas* g_settings = nullptr;

extern "C" void SaveAtExit() {
    TIniDatas* settings = g_settings;
    g_settings = nullptr;
    if (!settings)
        return;
    try {
        settings->Save();
    } catch (const AppError& error) {
        std::cerr << "belvano: " << error.Message() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "belvano: " << error.what() << '\n';
    }
}

} // namespace

SaveOnExit::SaveOnExit(TIniDatas& settings) {
    static const bool registered = std::atexit(&SaveAtExit) == 0;
    if (registered)
        g_settings = &settings;
}

SaveOnExit::~SaveOnExit() {
    g_settings = nullptr;
}
