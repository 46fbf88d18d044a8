// Belvano: start-up, the event loop and shutdown.

#include "app/BelvanoApplication.h"
#include "app/displayguard.h"
#include "app/exitsave.h"
#include "app/signalclose.h"
#include "ui/ErrorBox.h"
#include "ui/UMain.h"
#include "ui/helpdialogs.h"

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// A settings file that cannot be written at exit is reported once, on the
// terminal and in the error box, and the program still ends normally.
void ReportSaveFailure(const std::string& message) {
    // stdio rather than iostream: including <iostream> alone costs start-up
    // some 400 kB of resident memory for its stream objects and locale.
    std::fprintf(stderr, "belvano: %s\n", message.c_str());
    ShowError(message);
}

} // namespace

int main(int argc, char* argv[]) {
    // Start from the default floating-point environment: every exception
    // masked, so arithmetic never traps (the calculator reads the status flags
    // instead), rounding to nearest, no flag raised.
    std::fesetenv(FE_DFL_ENV);
#if defined(SIGPIPE)
    // A closed standard error (`belvano 2>&1 | head -c0`) makes writes fail,
    // never ends the program. Programs it starts get the default back from Qt.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    std::optional<DisplayGuard> guard(std::in_place);
    BelvanoApplication app(argc, argv);
    guard.reset();
    // Before the windows, so that it outlives them: a box shown at exit can be dismissed too.
    SignalClose signalClose;
    RunTrapped([&] {
        // Lets desktops match the window to its installed menu entry.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.belvano.Belvano"));
        TIniDatas::SetSaveFailureReporter(&ReportSaveFailure);

        // Created in this order and destroyed in the reverse one, the main window last.
        TFrmMain FrmMain;
        HelpDialogs helpDialogs;
        FrmMain.SetHelpDialogs(&helpDialogs);
        const SaveOnExit saveOnExit(FrmMain.IniDatas);

        signalClose.SetMainWindow(&FrmMain);
        FrmMain.show();
        QApplication::exec();
        signalClose.SetMainWindow(nullptr);
    });
    return 0;
}
