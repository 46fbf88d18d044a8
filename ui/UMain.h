#pragma once
// The main window: three fields, three buttons and every menu command.

#include "Uinidatas.h"
#include "exepath.h"
#include "ui_TFRMMAIN.h"

#include <QMainWindow>

#include <string>

class QLabel;
class TAboutBox;
class TFrmVisitePhone;

class TFrmMain : public QMainWindow {
    Q_OBJECT

public:
    // exePath names the settings and help files; the running program's own
    // path unless a test gives another.
    explicit TFrmMain(const std::string& exePath = ExecutablePath(), QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The Help menu's dialogs, created by the application after this window.
    void SetHelpDialogs(TFrmVisitePhone* phone, TAboutBox* about);

    Ui::TFrmMain ui;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QAction* N1 = nullptr;

    double dHz = 0;
    double dV = 0;
    double dBochang = 0;

    // Declared last so that it is destroyed first, while the controls exist.
    TIniDatas IniDatas;

    void BtnCalcFClick();
    void BtnCalcVClick();
    void BtnCalceWaveClick();
    void MnuExitClick();
    void FormShow();
    void MnuSetClick();
    void MnuChineseClick();
    void MnuEnglishClick();
    void MnuContentClick();
    void MnuWebClick();
    void MnuPhoneClick();
    void MnuAboutClick();

    // The help file beside the executable, worked out on every use.
    [[nodiscard]] std::string HelpFileName() const;
    // Where an installed program's help file lives: the same name in
    // ../share/belvano/ from the executable's folder; empty for a relative path.
    [[nodiscard]] std::string InstalledHelpFileName() const;

    // The texts of the two Help menu warnings, for a help file path or a web address.
    static QString HelpFileWarning(const QString& path);
    static QString WebPageWarning(const QString& address);
    static QString HintCaption();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ReadInputs();
    void ShowResults();
    void ApplyChinese();
    void ApplyEnglish();
    void ShowHint(const QString& text);

    std::string exePath_;
    TFrmVisitePhone* phone_ = nullptr;
    TAboutBox* about_ = nullptr;
    bool shown_ = false;
};
