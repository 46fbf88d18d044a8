#include "ui/UMain.h"

#include "panel/helpmenu.h"
#include "panel/product.h"
#include "settings/exepath.h"
#include "ui/ErrorBox.h"
#include "ui/UAboutBox.h"
#include "ui/UVisitePhone.h"
#include "ui/enterkey.h"
#include "ui/fieldlimit.h"
#include "ui/helpdialogs.h"
#include "ui/uifont.h"
#include "ui_TFRMMAIN.h"

#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStatusBar>

namespace {

std::string FieldText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

void SetFieldText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

} // namespace

TFrmMain::TFrmMain(const std::string& exePath, QWidget* parent)
    : QMainWindow(parent), MainFormCommands(exePath, IniDatas),
      ui(std::make_unique<Ui::TFrmMain>()), IniDatas(exePath) {
    // The font first, so that the controls are laid out once, in it.
    setFont(UiFont(15));
    ui->setupUi(this);
    // The client area below the menu bar as the form has it: its size less
    // the menu bar's there.
    const QSize client = size() - QSize(0, ui->MainMnu->height());
    ReadDecimalSymbol();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ui->MainMnu->setFont(QApplication::font(ui->MainMnu));

    N1 = ui->MnuHelp->insertSeparator(ui->MnuAbout);
    N1->setObjectName(QStringLiteral("N1"));

    // Two fixed panels, the first as wide as the form says; the status bar,
    // of the form's fixed height, keeps the system's own font.
    ui->StatusBar1->setFont(QApplication::font(ui->StatusBar1));
    StatusPanel0 = new QLabel(QStringLiteral("就绪"), ui->StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(ui->StatusBar1->property("statusReadyWidth").toInt());
    StatusPanel1 = new QLabel(QString::fromUtf8(product::kRightsStatus), ui->StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    for (QLabel* panel : {StatusPanel0, StatusPanel1})
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ui->StatusBar1->addWidget(StatusPanel0);
    ui->StatusBar1->addWidget(StatusPanel1, 1);

    // The client area below the menu bar is fixed; the menu bar adds its own height.
    setFixedSize(client.width(), ui->MainMnu->sizeHint().height() + client.height());

    for (QLineEdit* edit : {ui->EditHz, ui->EditV, ui->EditBochang})
        RefuseOverlongText(edit);
    for (QPushButton* button : {ui->BtnCalcF, ui->BtnCalcV, ui->BtnCalceWave})
        PressOnEnter(button);
    connect(ui->BtnCalcF, &QPushButton::clicked, this, Trapped(this, &TFrmMain::BtnCalcFClick));
    connect(ui->BtnCalcV, &QPushButton::clicked, this, Trapped(this, &TFrmMain::BtnCalcVClick));
    connect(ui->BtnCalceWave, &QPushButton::clicked, this,
            Trapped(this, &TFrmMain::BtnCalceWaveClick));
    // Keys, not texts to parse: parsing asks the catalogue of Qt's texts for
    // the modifiers' names at start-up.
    ui->MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->MnuContent->setShortcut(QKeySequence(Qt::Key_F1));
    connect(ui->MnuExit, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuExitClick));
    connect(ui->MnuSet, &QMenu::aboutToShow, this, Trapped(this, &TFrmMain::MnuSetClick));
    connect(ui->MnuChinese, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuChineseClick));
    connect(ui->MnuEnglish, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuEnglishClick));
    connect(ui->MnuContent, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuContentClick));
    connect(ui->MnuWeb, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuWebClick));
    connect(ui->MnuPhone, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuPhoneClick));
    connect(ui->MnuAbout, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuAboutClick));
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::SetHelpDialogs(HelpDialogs* dialogs) {
    dialogs_ = dialogs;
}

FieldTexts TFrmMain::Typed() const {
    return {FieldText(ui->EditHz), FieldText(ui->EditV), FieldText(ui->EditBochang)};
}

void TFrmMain::ShowResults(const FieldTexts& shown) {
    SetFieldText(ui->EditBochang, shown.bochang);
    SetFieldText(ui->EditHz, shown.hz);
    SetFieldText(ui->EditV, shown.v);
}

void TFrmMain::Calculate(CalcButton button) {
    ShowResults(Calc.Click(button, Typed()));
}

void TFrmMain::BtnCalcFClick() {
    Calculate(CalcButton::Frequency);
}

void TFrmMain::BtnCalcVClick() {
    Calculate(CalcButton::Speed);
}

void TFrmMain::BtnCalceWaveClick() {
    Calculate(CalcButton::Wavelength);
}

void TFrmMain::ReadDecimalSymbol() {
    Calc.SetDecimalSymbol(QLocale::system().decimalPoint().toStdString());
}

void TFrmMain::MnuExitClick() {
    close();
}

void TFrmMain::MnuSetClick() {
    const bool chinese = ChineseChecked();
    ui->MnuChinese->setChecked(chinese);
    ui->MnuEnglish->setChecked(!chinese);
}

std::string TFrmMain::InstalledHelpFileName() const {
    return InstalledHelpFile(ExePath(), places_);
}

void TFrmMain::MnuContentClick() {
    DesktopHelpHost host(ExePath(), InstalledHelpFileName(), this);
    OpenHelpContent(host);
}

void TFrmMain::MnuWebClick() {
    DesktopHelpHost host(ExePath(), {}, this);
    OpenWebPage(host);
}

void TFrmMain::MnuPhoneClick() {
    if (dialogs_)
        dialogs_->Phone().exec();
}

void TFrmMain::MnuAboutClick() {
    if (dialogs_)
        dialogs_->About().exec();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    RunTrapped([this] {
        if (const QScreen* desktop = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(desktop->availableGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
    });
}

void TFrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        RunTrapped([this] { ReadDecimalSymbol(); });
}
