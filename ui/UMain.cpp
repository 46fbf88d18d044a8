#include "UMain.h"

#include "ErrorBox.h"
#include "UAboutBox.h"
#include "UVisitePhone.h"
#include "exepath.h"
#include "fparith.h"
#include "localesep.h"
#include "numtext.h"
#include "product.h"
#include "uifont.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

namespace {

constexpr int kClientWidth = 408;
constexpr int kClientHeight = 289;
constexpr int kStatusBarHeight = 19;

std::string FieldText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

void SetFieldText(QLineEdit* edit, double value) {
    edit->setText(QString::fromStdString(FormatNumber(value)));
}

} // namespace

TFrmMain::TFrmMain(const std::string& exePath, QWidget* parent)
    : QMainWindow(parent), IniDatas(exePath), exePath_(exePath) {
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(15));
    ui.MainMnu->setFont(QApplication::font(ui.MainMnu));

    N1 = ui.MnuHelp->insertSeparator(ui.MnuAbout);
    N1->setObjectName(QStringLiteral("N1"));

    // Two fixed panels; the status bar keeps the system's own font.
    ui.StatusBar1->setFont(QApplication::font(ui.StatusBar1));
    ui.StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusPanel0 = new QLabel(QStringLiteral("就绪"), ui.StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(50);
    StatusPanel1 = new QLabel(QString::fromUtf8(product::kRightsStatus), ui.StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    for (QLabel* panel : {StatusPanel0, StatusPanel1})
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ui.StatusBar1->addWidget(StatusPanel0);
    ui.StatusBar1->addWidget(StatusPanel1, 1);

    // The client area below the menu bar is fixed; the menu bar adds its own height.
    setFixedSize(kClientWidth, ui.MainMnu->sizeHint().height() + kClientHeight);

    connect(ui.BtnCalcF, &QPushButton::clicked, this, Trapped(this, &TFrmMain::BtnCalcFClick));
    connect(ui.BtnCalcV, &QPushButton::clicked, this, Trapped(this, &TFrmMain::BtnCalcVClick));
    connect(ui.BtnCalceWave, &QPushButton::clicked, this,
            Trapped(this, &TFrmMain::BtnCalceWaveClick));
    connect(ui.MnuExit, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuExitClick));
    connect(ui.MnuSet, &QMenu::aboutToShow, this, Trapped(this, &TFrmMain::MnuSetClick));
    connect(ui.MnuChinese, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuChineseClick));
    connect(ui.MnuEnglish, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuEnglishClick));
    connect(ui.MnuContent, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuContentClick));
    connect(ui.MnuWeb, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuWebClick));
    connect(ui.MnuPhone, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuPhoneClick));
    connect(ui.MnuAbout, &QAction::triggered, this, Trapped(this, &TFrmMain::MnuAboutClick));
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::SetHelpDialogs(TFrmVisitePhone* phone, TAboutBox* about) {
    phone_ = phone;
    about_ = about;
}

void TFrmMain::ReadInputs() {
    dBochang = StoreDouble(ParseNumber(FieldText(ui.EditBochang)));
    dHz = StoreDouble(ParseNumber(FieldText(ui.EditHz)));
    dV = StoreDouble(ParseNumber(FieldText(ui.EditV)));
}

void TFrmMain::ShowResults() {
    SetFieldText(ui.EditBochang, dBochang);
    SetFieldText(ui.EditHz, dHz);
    SetFieldText(ui.EditV, dV);
}

void TFrmMain::BtnCalcFClick() {
    ReadInputs();
    dHz = DivideDoubles(dV, dBochang);
    ShowResults();
}

void TFrmMain::BtnCalcVClick() {
    ReadInputs();
    dV = MultiplyDoubles(dHz, dBochang);
    ShowResults();
}

void TFrmMain::BtnCalceWaveClick() {
    ReadInputs();
    dBochang = DivideDoubles(dV, dHz);
    ShowResults();
}

void TFrmMain::MnuExitClick() {
    close();
}

void TFrmMain::FormShow() {
    if (IniDatas.bChinese)
        ApplyChinese();
    else
        ApplyEnglish();
}

void TFrmMain::MnuSetClick() {
    ui.MnuChinese->setChecked(IniDatas.bChinese);
    ui.MnuEnglish->setChecked(!IniDatas.bChinese);
}

void TFrmMain::MnuChineseClick() {
    IniDatas.bChinese = true;
    IniDatas.MarkChosen();
    ApplyChinese();
}

void TFrmMain::MnuEnglishClick() {
    IniDatas.bChinese = false;
    IniDatas.MarkChosen();
    ApplyEnglish();
}

// Every caption already carries both languages: the choice is only recorded.
void TFrmMain::ApplyChinese() {}
void TFrmMain::ApplyEnglish() {}

std::string TFrmMain::HelpFileName() const {
    return ChangeFileExt(exePath_, ".chm");
}

std::string TFrmMain::InstalledHelpFileName() const {
    const QFileInfo beside(QString::fromStdString(HelpFileName()));
    if (beside.isRelative())
        return {};
    return QDir::cleanPath(beside.path() + QStringLiteral("/../share/belvano/") + beside.fileName())
        .toStdString();
}

QString TFrmMain::HelpFileWarning(const QString& path) {
    return QStringLiteral("不能打开帮助文件") + path +
           QStringLiteral("\r\nCan not Open Help File") + path;
}

QString TFrmMain::WebPageWarning(const QString& address) {
    return QStringLiteral("不能打开网页") + address + QStringLiteral("\r\nCan not Open Web Page") +
           address;
}

QString TFrmMain::HintCaption() {
    return QStringLiteral("系统提示System Hint");
}

void TFrmMain::ShowHint(const QString& text) {
    ShowMessageBox(QMessageBox::Warning, HintCaption(), text, this);
}

void TFrmMain::MnuContentClick() {
    // Beside the program first, so a renamed copy with its own help keeps it;
    // then where the package installs it. A missing file is reported
    // by the first place, one the desktop failed to open by its own path.
    const QString beside = QString::fromStdString(HelpFileName());
    for (const QString& path : {beside, QString::fromStdString(InstalledHelpFileName())}) {
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            // A file URL hands the path to the desktop's opener as data, never as a command line.
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                ShowHint(HelpFileWarning(path));
            return;
        }
    }
    ShowHint(HelpFileWarning(beside));
}

void TFrmMain::MnuWebClick() {
    const QString address = QString::fromUtf8(product::kWebUrl);
    if (!QDesktopServices::openUrl(QUrl(address)))
        ShowHint(WebPageWarning(address));
}

void TFrmMain::MnuPhoneClick() {
    if (phone_)
        phone_->exec();
}

void TFrmMain::MnuAboutClick() {
    if (about_)
        about_->exec();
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
        RunTrapped([] { ReadDecimalSeparator(); });
}
