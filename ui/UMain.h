#pragma once
// The main window: three fields, three buttons and every menu command.

#include "panel/calcpanel.h"
#include "panel/mainform.h"
#include "settings/Uinidatas.h"
#include "settings/exepath.h"
#include "ui/desktophelp.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>

class HelpDialogs;
class QLabel;
namespace Ui {
class TFrmMain;
}

class TFrmMain : public QMainWindow, public MainFormCommands {
    Q_OBJECT

public:
    // exePath names the settings and help files; the running program's own
    // path unless a test gives another.
    explicit TFrmMain(const std::string& exePath = ExecutablePath(), QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The Help menu's dialogs, created by the application after this window
    // and so destroyed before it; the menu forgets them when they go.
    void SetHelpDialogs(HelpDialogs* dialogs);

    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QAction* N1 = nullptr;

    // The calculator behind the fields: dHz, dV and dBochang, and the
    // decimal separator from the user's locale.
    CalcPanel Calc;

    void BtnCalcFClick();
    void BtnCalcVClick();
    void BtnCalceWaveClick();
    void MnuExitClick();
    void MnuSetClick();
    void MnuContentClick();
    void MnuWebClick();
    void MnuPhoneClick();
    void MnuAboutClick();

    // The installed program's help file in the install data folder; empty for
    // a program anywhere else (see InstalledHelpFile).
    [[nodiscard]] std::string InstalledHelpFileName() const;
    // For tests: where the program counts as installed.
    void SetInstallPlaces(InstallPlaces places) { places_ = std::move(places); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] FieldTexts Typed() const;
    void ShowResults(const FieldTexts& shown);
    // One calculator button's click: the panel reads the fields, the window shows its texts.
    void Calculate(CalcButton button);
    // Takes the user's decimal symbol, at start and whenever the locale changes.
    void ReadDecimalSymbol();

    // The layout's controls, built by uic; held here only.
    std::unique_ptr<Ui::TFrmMain> ui;
    InstallPlaces places_ = ConfiguredInstallPlaces();
    // A failed save at exit shows the error box while this window is being
    // destroyed, after the dialogs: its event loop may still reach the menu.
    QPointer<HelpDialogs> dialogs_;
    bool shown_ = false;

public:
    // Declared last so that it is destroyed first, while every other member
    // exists: its save may show the error box, whose event loop can still
    // reach this window's controls and handlers.
    TIniDatas IniDatas;
};
