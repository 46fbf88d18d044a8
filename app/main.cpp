// Belvano: start-up, the event loop and shutdown.

#include "BelvanoApplication.h"
#include "ErrorBox.h"
#include "UAboutBox.h"
#include "UMain.h"
#include "UVisitePhone.h"
#include "displayguard.h"
#include "localesep.h"
#include "signalclose.h"

#include <cfenv>
#include <iostream>
#include <optional>

namespace {

// A settings file that cannot be written at exit is reported once, on the
// terminal and in the error box, and the program still ends normally.
void ReportSaveFailure(const std::string& message) {
    std::cerr << "belvano: " << message << '\n';
    ShowError(message);
}

} // namespace

int main(int argc, char* argv[]) {
    // Arithmetic never traps: the calculator reads the status flags instead.
    std::feclearexcept(FE_ALL_EXCEPT);

    std::optional<DisplayGuard> guard(std::in_place);
    BelvanoApplication app(argc, argv);
    guard.reset();
    // Before the windows, so that it outlives them: a box shown at exit can be dismissed too.
    SignalClose signalClose;
    RunTrapped([&] {
        // Lets desktops match the window to its installed menu entry.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.belvano.Belvano"));
        ReadDecimalSeparator();
        TIniDatas::SetSaveFailureReporter(&ReportSaveFailure);

        // Created in this order and destroyed in the reverse one, the main window last.
        TFrmMain FrmMain;
        TFrmVisitePhone FrmVisitePhone;
        TAboutBox AboutBox;
        FrmMain.SetHelpDialogs(&FrmVisitePhone, &AboutBox);

        signalClose.SetMainWindow(&FrmMain);
        FrmMain.show();
        QApplication::exec();
        signalClose.SetMainWindow(nullptr);
    });
    return 0;
}
