#include "app/exitsave.h"

#include "base/errors.h"
#include "settings/Uinidatas.h"

#include <cstdio>
#include <cstdlib>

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
        std::fprintf(stderr, "belvano: %s\n", error.Message().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "belvano: %s\n", error.what());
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
