// The main window driven through its real controls on the offscreen platform.

#include "base/errors.h"
#include "calc/numtext.h"
#include "panel/separator.h"
#include "tests/ui/boxreader.h"
#include "tests/ui/children.h"
#include "tests/ui/form.h"
#include "ui/ErrorBox.h"
#include "ui/UAboutBox.h"
#include "ui/UMain.h"
#include "ui/UVisitePhone.h"
#include "ui/helpdialogs.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Drives the main window with key presses and clicks and checks the fields, menus, boxes and
// settings file that result. init() builds and shows a fresh TFrmMain for each test and cleanup()
// destroys it, so tests share the temporary folder but no window. Fill() types into the three
// fields through Type(), ButtonOf() finds the button a data row names, and RunAndReadBox performs
// the click and reports the message box it raised, if one came. Tests about the settings file or
// the order of destruction build their own windows in folders of their own.
const QString kTitle = QStringLiteral("波动计算器Belvano");

// Replaces a field's text by typing it, as a user would. What a keyboard
// cannot type into a line edit (Chinese, a tab) arrives as an input method or
// a paste would deliver it.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // Printable ASCII runs from space, 0x20, to tilde, 0x7e. The characters of "三百四十" lie
        // above that range and go through insert(), one at a time.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
    QCOMPARE(edit->text(), text);
}

// The face that draws the first glyph of a text in a font, fallbacks counted.
QString FamilyDrawing(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

// One character drawn in a font, centred in a box of twice its height.
QImage Drawn(const QFont& font, QChar c) {
    const int side = 2 * font.pixelSize();
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(c));
    return image;
}

// How far two drawings differ: the summed difference of their pixels over
// the ink of the darker one. 0 for the same drawing.
double InkDifference(const QImage& a, const QImage& b) {
    long difference = 0;
    long inkA = 0;
    long inkB = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            difference += std::abs(rowA[x] - rowB[x]);
            inkA += 255 - rowA[x];
            inkB += 255 - rowB[x];
        }
    }
    return static_cast<double>(difference) / static_cast<double>(std::max({inkA, inkB, 1L}));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TFrmMain> window_;

    TFrmMain& Window() { return *window_; }

    // All three fields are typed because even the one about to be computed is read as a number
    // first; see the empty-field row of failure_data().
    void Fill(const QString& hz, const QString& v, const QString& bochang) {
        Type(Child<QLineEdit>(Window(), "EditHz"), hz);
        Type(Child<QLineEdit>(Window(), "EditV"), v);
        Type(Child<QLineEdit>(Window(), "EditBochang"), bochang);
    }

private slots:
    void init() {
        window_ =
            std::make_unique<TFrmMain>(dir_.filePath(QStringLiteral("belvano")).toStdString());
        // Fixes the separator, which otherwise follows the locale of the machine, so that "0.5"
        // parses everywhere.
        window_->Calc.SetDecimalSymbol(".");
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Destroying the window saves its settings, so belvano.ini in the shared folder can carry over
    // into the next test. A test that changes the language should use its own folder, as
    // languageChoice() does.
    void cleanup() { window_.reset(); }

    void startState() {
        TFrmMain& w = Window();
        QCOMPARE(w.windowTitle(), kTitle);
        for (QLineEdit* edit : {Child<QLineEdit>(w, "EditHz"), Child<QLineEdit>(w, "EditV"),
                                Child<QLineEdit>(w, "EditBochang")})
            QCOMPARE(edit->text(), QStringLiteral("1"));
        // The fields show 1 while the numbers behind them are still 0: the text is read at a
        // click, not at start.
        QCOMPARE(w.Calc.dHz, 0.0);
        QCOMPARE(w.Calc.dV, 0.0);
        QCOMPARE(w.Calc.dBochang, 0.0);
        // 1 divided by 1 gives 1, so the first click must leave the fields as they were and raise
        // no error.
        const BoxReading box = RunAndReadBox(
            [&] { QTest::mouseClick(Child<QPushButton>(w, "BtnCalcF"), Qt::LeftButton); });
        QVERIFY(!box.shown);
        for (QLineEdit* edit : {Child<QLineEdit>(w, "EditHz"), Child<QLineEdit>(w, "EditV"),
                                Child<QLineEdit>(w, "EditBochang")})
            QCOMPARE(edit->text(), QStringLiteral("1"));
    }

    // The click and error cases are the panel's (tests/panel/tst_calcpanel.cpp);
    // these rows show each button's wiring and the box the window shows.
    void compute_data() {
        QTest::addColumn<QString>("hz");
        QTest::addColumn<QString>("v");
        QTest::addColumn<QString>("bochang");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("hzAfter");
        QTest::addColumn<QString>("vAfter");
        QTest::addColumn<QString>("bochangAfter");
        // 340 / 0.5 = 680. The 7 is only there to be overwritten, which shows that the old
        // frequency plays no part in the result.
        QTest::newRow("frequency 340/0.5") << "7"
                                           << "340"
                                           << "0.5" << int(CalcF) << "680"
                                           << "340"
                                           << "0.5";
        // The result is written with 15 significant digits, so 1 / 3 ends after fifteen threes.
        QTest::newRow("wavelength 1/3") << "3"
                                        << "1"
                                        << "9" << int(CalcWave) << "3"
                                        << "1"
                                        << "0.333333333333333";
        QTest::newRow("speed") << "1.5"
                               << "0"
                               << "2" << int(CalcV) << "1.5"
                               << "3"
                               << "2";
    }
    void compute() {
        QFETCH(QString, hz);
        QFETCH(QString, v);
        QFETCH(QString, bochang);
        QFETCH(int, button);
        TFrmMain& w = Window();
        Fill(hz, v, bochang);
        const BoxReading box =
            RunAndReadBox([&] { QTest::mouseClick(ButtonOf(w, button), Qt::LeftButton); });
        QVERIFY2(!box.shown, qPrintable(box.text));
        QTEST(Child<QLineEdit>(w, "EditHz")->text(), "hzAfter");
        QTEST(Child<QLineEdit>(w, "EditV")->text(), "vAfter");
        QTEST(Child<QLineEdit>(w, "EditBochang")->text(), "bochangAfter");
    }

    void failure_data() {
        QTest::addColumn<QString>("hz");
        QTest::addColumn<QString>("v");
        QTest::addColumn<QString>("bochang");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("'%1' is not a valid floating point value.");
        // The frequency is about to be replaced, yet its text still has to be a number: the empty
        // field is reported although 1 / 1 could be computed.
        QTest::newRow("empty field being computed") << ""
                                                    << "1"
                                                    << "1" << int(CalcF) << bad.arg("");
        // Markup is text like any other: shown as typed, no heading, link or picture.
        const QString markup =
            QStringLiteral("<h1>1</h1><a href=\"file:///etc/passwd\">x</a><img src=\"x.png\">");
        QTest::newRow("markup") << markup << "1"
                                << "1" << int(CalcF) << bad.arg(markup);
        // Text beyond ASCII, through the field and back into the box.
        QTest::newRow("Chinese text") << "1"
                                      << "三百四十"
                                      << "1" << int(CalcF) << bad.arg("三百四十");
        // All three texts are valid numbers here, so the error comes from the calculation 1 / 0
        // and not from reading a field.
        QTest::newRow("division by zero")
            << "5"
            << "1"
            << "0" << int(CalcF) << "Floating point division by zero.";
    }
    void failure() {
        QFETCH(QString, hz);
        QFETCH(QString, v);
        QFETCH(QString, bochang);
        QFETCH(int, button);
        TFrmMain& w = Window();
        Fill(hz, v, bochang);
        const BoxReading box =
            RunAndReadBox([&] { QTest::mouseClick(ButtonOf(w, button), Qt::LeftButton); });
        QVERIFY(box.shown);
        QTEST(box.text, "message");
        QVERIFY(!box.rich);
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttonCount, 1);
        QVERIFY(box.applicationModal);
        // Nothing is rewritten after a failure, and the window takes input again.
        QCOMPARE(Child<QLineEdit>(w, "EditHz")->text(), hz);
        QCOMPARE(Child<QLineEdit>(w, "EditV")->text(), v);
        QCOMPARE(Child<QLineEdit>(w, "EditBochang")->text(), bochang);
        QVERIFY(w.isEnabled());
        Fill("7", "340", "0.5");
        QTest::mouseClick(Child<QPushButton>(w, "BtnCalcF"), Qt::LeftButton);
        QCOMPARE(Child<QLineEdit>(w, "EditHz")->text(), QStringLiteral("680"));
    }

    // Ctrl+C in the error box copies its text, for a bug report.
    void errorBoxCopies() {
        TFrmMain& w = Window();
        Fill("1", "三百四十", "1");
        QGuiApplication::clipboard()->clear();
        // The box's shortcut answers in the active window, as the box is by
        // the time a user types: on a loaded machine it becomes so only after
        // it is up.
        const auto copy = [] {
            QWidget* up = QApplication::activeModalWidget();
            QTRY_VERIFY(QApplication::activeWindow() == up);
            QTest::keySequence(up, QKeySequence::Copy);
        };
        const BoxReading box =
            RunAndReadBox([&] { QTest::mouseClick(ButtonOf(w, CalcF), Qt::LeftButton); }, copy);
        QVERIFY(box.shown);
        QCOMPARE(QGuiApplication::clipboard()->text(), box.text);
    }

    // Ctrl+Q is File > Exit, from a field as from anywhere in the window.
    void ctrlQExits() {
        TFrmMain& w = Window();
        QApplication::setActiveWindow(&w);
        QLineEdit* edit = Child<QLineEdit>(w, "EditV");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w.isVisible());
    }

    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The box ends a message with a full stop when it has none: after a letter here, and after
        // > in the next row.
        QTest::newRow("letter") << "Disk error"
                                << "Disk error.";
        QTest::newRow("markup") << "Unable to write to /tmp/<b>x</b>/<img src=x.png>"
                                << "Unable to write to /tmp/<b>x</b>/<img src=x.png>.";
    }
    void fullStop() {
        QFETCH(QString, message);
        // RunTrapped shows the error of the function it runs and returns false, so the exception
        // ends there.
        const BoxReading box = RunAndReadBox(
            [&] { QVERIFY(!RunTrapped([&] { throw AppError(message.toStdString()); })); });
        QVERIFY(box.shown);
        QTEST(box.text, "shown");
        QVERIFY(!box.rich);
        QCOMPARE(box.title, kTitle);
    }

    void unknownErrorGivesEmptyBox() {
        // A thrown int carries no message, so the box still appears but with empty text, and
        // RunTrapped still returns false.
        const BoxReading box = RunAndReadBox([] { QVERIFY(!RunTrapped([] { throw 42; })); });
        QVERIFY(box.shown);
        QCOMPARE(box.text, QString());
        QCOMPARE(box.icon, QMessageBox::Critical);
    }

    void layout() {
        TFrmMain& w = Window();
        const QHash<QString, FormWidget> form = ReadForm(QStringLiteral("TFRMMAIN"));
        const int menuHeight = Child<QMenuBar>(w, "MainMnu")->height();
        // The client area below the menu bar is the form's, less its menu bar.
        const int width = form["FrmMain"].geometry.width();
        const int client = form["FrmMain"].geometry.height() - form["MainMnu"].geometry.height();
        const int status = form["StatusBar1"].maximumSize.height();
        QCOMPARE(w.size(), QSize(width, menuHeight + client));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(w.centralWidget()->geometry(), QRect(0, menuHeight, width, client - status));
        QCOMPARE(Child<QStatusBar>(w, "StatusBar1")->geometry(),
                 QRect(0, menuHeight + client - status, width, status));

        const QRect group = form["GroupBox1"].geometry;
        QCOMPARE(Child<QGroupBox>(w, "GroupBox1")->geometry(), group);
        QVERIFY(QRect(0, 0, width, client - status).contains(group));
        QCOMPARE(Child<QGroupBox>(w, "GroupBox1")->title(), QStringLiteral("直线波速与频率计算"));
        const struct {
            QLineEdit* edit;
            QLabel* label;
            const char* caption;
        } fields[] = {
            {Child<QLineEdit>(w, "EditHz"), Child<QLabel>(w, "LabelHz"), "频率(Hz)"},
            {Child<QLineEdit>(w, "EditV"), Child<QLabel>(w, "LabelV"), "速度V(m/s)"},
            {Child<QLineEdit>(w, "EditBochang"), Child<QLabel>(w, "LabelBochang"), "波长wave(m)"}};
        for (const auto& field : fields) {
            QCOMPARE(field.edit->parentWidget(), Child<QGroupBox>(w, "GroupBox1"));
            QCOMPARE(field.edit->geometry(), form[field.edit->objectName()].geometry);
            QCOMPARE(field.label->geometry(), form[field.label->objectName()].geometry);
            QCOMPARE(field.label->text(), QString::fromUtf8(field.caption));
            // Each label just above its field, at its left edge.
            QCOMPARE(field.label->geometry().bottom() + 1 + 3, field.edit->y());
            QCOMPARE(field.label->x(), field.edit->x());
            QCOMPARE(field.label->buddy(), field.edit);
        }
        const struct {
            QPushButton* button;
            QLineEdit* field;
            const char* caption;
        } buttons[] = {{Child<QPushButton>(w, "BtnCalcF"), fields[0].edit, "计算频率f"},
                       {Child<QPushButton>(w, "BtnCalcV"), fields[1].edit, "计算速度V"},
                       {Child<QPushButton>(w, "BtnCalceWave"), fields[2].edit, "计算波长Wave"}};
        for (const auto& b : buttons) {
            QCOMPARE(b.button->parentWidget(), Child<QGroupBox>(w, "GroupBox1"));
            QCOMPARE(b.button->geometry(), form[b.button->objectName()].geometry);
            // Beside its field, inside the group.
            QCOMPARE(b.button->y(), b.field->y());
            QVERIFY(b.button->x() > b.field->geometry().right());
            QVERIFY(QRect(QPoint(), group.size()).contains(b.button->geometry()));
            QCOMPARE(b.button->text(), QString::fromUtf8(b.caption));
            QVERIFY(b.button->icon().isNull());
        }

        QCOMPARE(w.StatusPanel0->text(), QStringLiteral("就绪"));
        QCOMPARE(w.StatusPanel0->width(), form["StatusBar1"].numbers["statusReadyWidth"]);
        QVERIFY(w.StatusPanel0->width() > 0);
        QVERIFY(!w.StatusPanel1->text().isEmpty());
        QVERIFY(w.StatusPanel1->geometry().right() > 300);

        // Every caption's Chinese renders in a face that has Chinese glyphs.
        QCOMPARE(w.font().pixelSize(), 15);
        QCOMPARE(Child<QPushButton>(w, "BtnCalcF")->font().pixelSize(), 15);
        const QString family = FamilyDrawing(w.font(), QStringLiteral("计算频率"));
        QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(family));

        // Centred on the screen when first shown.
        const QPoint offset = w.frameGeometry().center() - w.screen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    // Digits and Latin letters that a reader tells apart by shape are drawn
    // apart in every font the windows use; Chinese keeps a Chinese face.
    void latinGlyphsDistinct_data() {
        QTest::addColumn<QString>("widget");
        QTest::newRow("field") << QStringLiteral("EditHz");
        QTest::newRow("button caption") << QStringLiteral("BtnCalcF");
        QTest::newRow("group caption") << QStringLiteral("GroupBox1");
        QTest::newRow("about box") << QStringLiteral("about");
    }

    void latinGlyphsDistinct() {
        QFETCH(QString, widget);
        TFrmMain& w = Window();
        std::unique_ptr<TAboutBox> about;
        QFont font;
        if (widget == QLatin1String("about")) {
            about = std::make_unique<TAboutBox>(&w);
            font = about->font();
        } else {
            font = w.findChild<QWidget*>(widget)->font();
        }
        const struct {
            QChar a;
            QChar b;
        } pairs[] = {{u'1', u'l'}, {u'l', u'I'}};
        for (const auto& pair : pairs) {
            const double difference = InkDifference(Drawn(font, pair.a), Drawn(font, pair.b));
            QVERIFY2(difference >= 0.5, qPrintable(QStringLiteral("%1 and %2 in %3: %4")
                                                       .arg(pair.a)
                                                       .arg(pair.b)
                                                       .arg(FamilyDrawing(font, pair.a))
                                                       .arg(difference)));
        }
        const QString chinese = FamilyDrawing(font, QStringLiteral("波"));
        QVERIFY2(QFontDatabase::writingSystems(chinese).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(chinese));
    }

    void tabOrder() {
        TFrmMain& w = Window();
        const QList<QWidget*> expected = {
            Child<QLineEdit>(w, "EditHz"),      Child<QLineEdit>(w, "EditV"),
            Child<QLineEdit>(w, "EditBochang"), Child<QPushButton>(w, "BtnCalcF"),
            Child<QPushButton>(w, "BtnCalcV"),  Child<QPushButton>(w, "BtnCalceWave")};
        // The focus chain is a ring that also holds other widgets of the window, so only the six
        // expected ones are collected, in the order met. The loop ends after a full round or once
        // six are found, so it does not run on if one is missing.
        QList<QWidget*> chain;
        QWidget* next = Child<QLineEdit>(w, "EditHz");
        do {
            if (expected.contains(next))
                chain << next;
            next = next->nextInFocusChain();
        } while (next != Child<QLineEdit>(w, "EditHz") && chain.size() < expected.size());
        QCOMPARE(chain, expected);
    }

    void menus() {
        TFrmMain& w = Window();
        QStringList top;
        for (QAction* action : Child<QMenuBar>(w, "MainMnu")->actions())
            top << action->text();
        QCOMPARE(top, (QStringList{"文件&File", "设置&Set", "帮助&Help"}));
        // Separators have no caption, so they are shown as "-" to keep their place in the
        // comparison.
        auto captions = [](QMenu* menu) {
            QStringList list;
            for (QAction* action : menu->actions())
                list << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return list;
        };
        QCOMPARE(captions(Child<QMenu>(w, "MnuFile")), (QStringList{"退出本软件&Exit"}));
        QCOMPARE(captions(Child<QMenu>(w, "MnuSet")),
                 (QStringList{"中文界面&Chinese", "英文界面&English"}));
        QCOMPARE(captions(Child<QMenu>(w, "MnuHelp")),
                 (QStringList{"帮助主题&Content", "访问本软件网站&Web", "手机访问本软件网站&Phone",
                              "-", "关于本软件&About"}));
        QCOMPARE(w.N1->objectName(), QStringLiteral("N1"));
        QCOMPARE(Child<QMenu>(w, "MnuHelp")->actions().at(3), w.N1);
    }

    // Captions of every control and menu item, to show that a language choice changes none.
    static QStringList AllCaptions(const TFrmMain& w) {
        QStringList list{w.windowTitle(), Child<QGroupBox>(w, "GroupBox1")->title(),
                         w.StatusPanel0->text(), w.StatusPanel1->text()};
        // findChildren() searches the whole tree, and in the same order as long as the widgets
        // stay the same, so two lists taken from one window can be compared directly.
        for (const QLabel* label : w.findChildren<QLabel*>())
            list << label->text();
        for (const QAbstractButton* button : w.findChildren<QAbstractButton*>())
            list << button->text();
        for (const QAction* action : w.findChildren<QAction*>())
            list << action->text();
        return list;
    }

    // Opens the Set menu with its access key, as a user would, and reads the check marks.
    static QPair<bool, bool> SetMenuChecks(TFrmMain& w) {
        // Alt+S comes from the & in the caption "设置&Set". The menu stays open on return, so the
        // caller has to choose an item or press Escape before going on.
        QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
        // If the menu does not open, the returned pair has no check mark at all. This matches no
        // expected state, as the callers expect exactly one mark.
        if (!QTest::qWaitFor([&] { return Child<QMenu>(w, "MnuSet")->isVisible(); }))
            return {false, false};
        return {Child<QAction>(w, "MnuChinese")->isChecked(),
                Child<QAction>(w, "MnuEnglish")->isChecked()};
    }

    void languageChoice() {
        // A folder of its own guarantees that no belvano.ini exists yet, so the first window
        // starts from the default, Chinese.
        QTemporaryDir dir;
        const std::string exe = dir.filePath(QStringLiteral("belvano")).toStdString();
        const QString ini = dir.filePath(QStringLiteral("belvano.ini"));
        {
            // The window lives in its own block because the file is written when it is destroyed.
            TFrmMain w(exe);
            w.show();
            // Access keys reach the menu bar only in the active window, so being visible is not
            // enough.
            QVERIFY(QTest::qWaitForWindowActive(&w));
            const QStringList before = AllCaptions(w);
            QCOMPARE(SetMenuChecks(w), qMakePair(true, false));
            // The check marks follow the choice only when the menu opens again.
            QTest::keyClick(Child<QMenu>(w, "MnuSet"), Qt::Key_E);
            QVERIFY(!w.IniDatas.bChinese);
            QTRY_VERIFY(!Child<QMenu>(w, "MnuSet")->isVisible());
            QCOMPARE(AllCaptions(w), before);
            QCOMPARE(SetMenuChecks(w), qMakePair(false, true));
            QTest::keyClick(Child<QMenu>(w, "MnuSet"), Qt::Key_Escape);
            QVERIFY(!QFile::exists(ini)); // nothing is written while running
        }
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Setting]\nbChinese=0\n"));
        file.close();
        {
            TFrmMain w(exe);
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            // The second window reads bChinese=0 from the file, so the English item is checked at
            // the first opening.
            QCOMPARE(SetMenuChecks(w), qMakePair(false, true));
            QTest::keyClick(Child<QMenu>(w, "MnuSet"), Qt::Key_C);
            QVERIFY(w.IniDatas.bChinese);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Setting]\nbChinese=1\n"));
    }

    // Help > Phone and Help > About, any number of times in any order: each
    // shows its dialog modally, the same one each time, and the main window
    // takes no input meanwhile.
    void helpDialogsAreModal() {
        TFrmMain& w = Window();
        // The window keeps a pointer to this local object and outlives it, so the pointer is taken
        // back at the end.
        HelpDialogs dialogs;
        w.SetHelpDialogs(&dialogs);
        QDialog* const phone = &dialogs.Phone();
        QDialog* const about = &dialogs.About();
        const struct {
            QAction* item;
            QDialog* dialog;
        } order[] = {{Child<QAction>(w, "MnuPhone"), phone},
                     {Child<QAction>(w, "MnuAbout"), about},
                     {Child<QAction>(w, "MnuAbout"), about},
                     {Child<QAction>(w, "MnuPhone"), phone},
                     {Child<QAction>(w, "MnuPhone"), phone}};
        // An empty frequency makes the computation fail, so a click on the button that gets
        // through raises an error box. This turns the unseen click into something RunAndReadBox
        // can report.
        Type(Child<QLineEdit>(w, "EditHz"), QString());
        const QPoint calcF = Child<QPushButton>(w, "BtnCalcF")
                                 ->mapTo(&w, Child<QPushButton>(w, "BtnCalcF")->rect().center());
        for (const auto& step : order) {
            // Checks run after the dialog is gone: whatever they find, the
            // dialog is closed, and a guard closes it if nothing else does.
            bool seen = false;
            // Both flags start with the failing value, so a callback that did not run cannot pass
            // as success.
            bool clickedThrough = true;
            // trigger() returns only when the dialog closes, so the checks are queued first and
            // run in the dialog's own event loop. Closing the dialog is the callback's last step.
            QTimer::singleShot(0, step.dialog, [&] {
                seen = QApplication::activeModalWidget() == step.dialog && step.dialog->isVisible();
                // A click on the main window, through the window system where
                // modality applies, must not reach its handler.
                const BoxReading box = RunAndReadBox([&] {
                    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, calcF);
                    QTest::qWait(20);
                });
                clickedThrough = box.shown;
                step.dialog->close();
            });
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, step.dialog, [&] { step.dialog->done(-1); });
            guard.start(5000);
            step.item->trigger();
            // A single-shot timer becomes inactive when it fires. This must be read before stop(),
            // after which the timer is inactive in either case.
            const bool guardFired = !guard.isActive();
            guard.stop();
            QVERIFY(!guardFired);
            QVERIFY(seen);
            QVERIFY(!clickedThrough);
            QVERIFY(!step.dialog->isVisible());
        }
        QCOMPARE(Child<QLineEdit>(w, "EditHz")->text(), QString());
        // Once the dialogs are gone the same click gets through.
        const BoxReading box =
            RunAndReadBox([&] { QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, calcF); });
        // The control for the checks above: the click does raise the box when no dialog is open,
        // so its absence earlier was due to modality.
        QCOMPARE(box.text, QStringLiteral("'' is not a valid floating point value."));
        w.SetHelpDialogs(nullptr);
    }

    // A save that fails at exit opens the error box while the main window is
    // being destroyed, after the Help dialogs are gone (they are made after
    // it): its items, reached meanwhile, must not touch the dialogs.
    void saveFailureAtExitAfterHelpDialogs() {
        QTemporaryDir dir;
        // A folder under the settings file's name cannot be opened for writing, whoever runs the
        // test, so the save is sure to fail.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("belvano.ini")));
        auto w = std::make_unique<TFrmMain>(dir.filePath(QStringLiteral("belvano")).toStdString());
        auto dialogs = std::make_unique<HelpDialogs>();
        dialogs->Phone();
        dialogs->About();
        w->SetHelpDialogs(dialogs.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // close() hides the window and leaves the object alive. It is destroyed by w.reset()
        // below, after the dialogs, which is the order at program exit.
        w->close();
        dialogs.reset();
        // The reporter is static and outlasts this test, so it is removed after use; cleanup()
        // destroys another window, whose save must not open a box that nobody closes.
        TIniDatas::SetSaveFailureReporter([](const std::string& message) { ShowError(message); });
        // The items are looked up now because unique_ptr::reset() clears the pointer before it
        // deletes the window, so *w is unusable while the box is open.
        QAction* phoneItem = Child<QAction>(*w, "MnuPhone");
        QAction* aboutItem = Child<QAction>(*w, "MnuAbout");
        const BoxReading box = RunAndReadBox([&] { w.reset(); },
                                             [&] {
                                                 phoneItem->trigger();
                                                 aboutItem->trigger();
                                             });
        TIniDatas::SetSaveFailureReporter(nullptr);
        QVERIFY(box.shown);
        QCOMPARE(box.text, QStringLiteral("Unable to write to ") +
                               dir.filePath(QStringLiteral("belvano.ini")) + QLatin1Char('.'));
    }

    // Enter and keypad Enter on a focused button press it, as Space does.
    void enterOnFocusedButton_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("hzAfter");
        QTest::addColumn<QString>("vAfter");
        QTest::addColumn<QString>("bochangAfter");
        // Expected values after typing 7, 340 and 0.5: 340 / 0.5 = 680, 7 * 0.5 = 3.5, and 340 / 7
        // = 48.5714285714286 at 15 significant digits. The two fields not computed keep their
        // text.
        const struct {
            const char* name;
            int button;
            const char* hz;
            const char* v;
            const char* bochang;
        } buttons[] = {{"frequency", CalcF, "680", "340", "0.5"},
                       {"speed", CalcV, "7", "3.5", "0.5"},
                       {"wavelength", CalcWave, "7", "340", "48.5714285714286"}};
        for (const auto& b : buttons) {
            // Qt has separate key codes for the main Enter key and the one on the keypad, so each
            // button gets two rows, six in all.
            for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
                QTest::addRow("%s, %s", b.name, key == Qt::Key_Enter ? "keypad Enter" : "Enter")
                    << b.button << key << b.hz << b.v << b.bochang;
            }
        }
    }
    void enterOnFocusedButton() {
        QFETCH(int, button);
        QFETCH(int, key);
        TFrmMain& w = Window();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QPushButton* target = ButtonOf(w, button);
        // A key that pressed the button twice would compute the same result again, so only the
        // count reveals it.
        int clicks = 0;
        connect(target, &QPushButton::clicked, this, [&] { ++clicks; });
        Fill("7", "340", "0.5");
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(clicks, 1);
        QTEST(Child<QLineEdit>(w, "EditHz")->text(), "hzAfter");
        QTEST(Child<QLineEdit>(w, "EditV")->text(), "vAfter");
        QTEST(Child<QLineEdit>(w, "EditBochang")->text(), "bochangAfter");
    }

    void exitClosesWindow() {
        TFrmMain& w = Window();
        Child<QAction>(w, "MnuExit")->trigger();
        QVERIFY(!w.isVisible());
    }

    void separatorFromLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<char>("separator");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << '.';
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ',';
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << '.';
        // The Arabic decimal separator takes two bytes in UTF-8 and cannot be held in one char, so
        // a full stop is expected instead.
        QTest::newRow("Arabic, not single-byte") << QLocale(QLocale::Arabic, QLocale::Egypt) << '.';
    }
    void separatorFromLocale() {
        QFETCH(QLocale, locale);
        QTEST(SeparatorFromSymbol(locale.decimalPoint().toStdString()), "separator");
    }

    void commaSeparator() {
        TFrmMain& w = Window();
        w.Calc.SetDecimalSymbol(",");
        // 2 * 2.5 = 5. The wavelength field, an input here, keeps its comma.
        Fill("2", "1", "2,5");
        QTest::mouseClick(Child<QPushButton>(w, "BtnCalcV"), Qt::LeftButton);
        QCOMPARE(Child<QLineEdit>(w, "EditV")->text(), QStringLiteral("5"));
        QCOMPARE(Child<QLineEdit>(w, "EditBochang")->text(), QStringLiteral("2,5"));
        Fill("2", "1", "2.5");
        const BoxReading box = RunAndReadBox(
            [&] { QTest::mouseClick(Child<QPushButton>(w, "BtnCalcV"), Qt::LeftButton); });
        QCOMPARE(box.text, QStringLiteral("'2.5' is not a valid floating point value."));

        // A locale change makes the window read the user's separator again.
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(&w, &change);
        QCOMPARE(w.Calc.Separator(),
                 SeparatorFromSymbol(QLocale::system().decimalPoint().toStdString()));
    }

    // A text that would make a field longer than it holds is refused whole,
    // with a warning, and the field keeps what it had; up to the limit a text
    // is taken as it is. Cutting it would compute with what happened to be left.
    void overlongTextRefused_data() {
        QTest::addColumn<int>("held");   // characters in the field before
        QTest::addColumn<int>("added");  // characters added at its end
        QTest::addColumn<bool>("typed"); // by a key press, else pasted
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("paste that fits exactly")   << 0     << kFieldMaxLength     << false << false;
        // Paste and key press are each tried on both sides of the limit: kFieldMaxLength
        // characters are taken, one more is refused.
        QTest::newRow("paste one too long")        << 0     << kFieldMaxLength + 1 << false << true;
        QTest::newRow("ten million pasted")        << 1     << 10000000            << false << true;
        QTest::newRow("paste onto a full field")   << kFieldMaxLength << 1         << false << true;
        QTest::newRow("key press up to the limit") << kFieldMaxLength - 1 << 1     << true  << false;
        QTest::newRow("key press on a full field") << kFieldMaxLength << 1         << true  << true;
        // clang-format on
    }
    void overlongTextRefused() {
        QFETCH(int, held);
        QFETCH(int, added);
        QFETCH(bool, typed);
        QFETCH(bool, refused);
        QLineEdit* edit = Child<QLineEdit>(Window(), "EditBochang");
        // Held text is made of 1s and added text of 2s, so a partial insertion would show in the
        // comparison.
        const QString before(held, QLatin1Char('1'));
        edit->setText(before);
        edit->setFocus();
        // Moves the cursor to the end without selecting; a selection would be replaced by the
        // input and change the resulting length.
        edit->end(false);
        QGuiApplication::clipboard()->setText(QString(added, QLatin1Char('2')));
        const BoxReading box = RunAndReadBox([&] {
            if (typed)
                QTest::keyClick(edit, Qt::Key_2);
            else
                edit->paste();
            // The warning waits for the event loop.
            QCoreApplication::processEvents();
        });
        if (refused) {
            QVERIFY(box.shown);
            QCOMPARE(box.text, QString::fromStdString(FieldTooLongWarning()));
            QCOMPARE(box.title, QStringLiteral("系统提示System Hint"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(edit->text(), before);
        } else {
            QVERIFY(!box.shown);
            QCOMPARE(edit->text(), before + QString(added, QLatin1Char('2')));
        }
    }

    // A line break ends a paste there: the field keeps the text before it and
    // what it held around the cursor, as a Windows edit and a browser's input
    // do, and the paste is undone as any other.
    void pasteEndsAtLineBreak_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("selected");  // characters selected after the cursor
        QTest::addColumn<QString>("shown"); // the field held "0.5", the cursor after "0."
        // clang-format off
        QTest::newRow("no line break")       << QStringLiteral("34")       << 0 << QStringLiteral("0.345");
        QTest::newRow("ends in LF")          << QStringLiteral("340\n")    << 0 << QStringLiteral("0.3405");
        QTest::newRow("ends in CR LF")       << QStringLiteral("340\r\n")  << 0 << QStringLiteral("0.3405");
        QTest::newRow("a second line")       << QStringLiteral("340\n0.5") << 0 << QStringLiteral("0.3405");
        QTest::newRow("starts with a break") << QStringLiteral("\n340")    << 0 << QStringLiteral("0.5");
        QTest::newRow("over a selection")    << QStringLiteral("340\n")    << 1 << QStringLiteral("0.340");
        // clang-format on
    }
    void pasteEndsAtLineBreak() {
        QFETCH(QString, pasted);
        QFETCH(int, selected);
        QFETCH(QString, shown);
        QLineEdit* edit = Child<QLineEdit>(Window(), "EditBochang");
        edit->setText(QStringLiteral("0.5"));
        edit->setFocus();
        edit->setSelection(2, selected);
        QGuiApplication::clipboard()->setText(pasted);
        const BoxReading box = RunAndReadBox([&] {
            QTest::keySequence(edit, QKeySequence::Paste);
            QCoreApplication::processEvents();
        });
        QVERIFY(!box.shown);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->cursorPosition(), shown.size() - 1 + selected);
        // One undo takes the paste back, one redo brings it again.
        QTest::keySequence(edit, QKeySequence::Undo);
        QCOMPARE(edit->text(), QStringLiteral("0.5"));
        QTest::keySequence(edit, QKeySequence::Redo);
        QCOMPARE(edit->text(), shown);
    }

    void overlongWarningText() {
        QCOMPARE(QString::fromStdString(FieldTooLongWarning()),
                 QStringLiteral("输入的文字太长，每栏最多32767个字符。\r\n"
                                "The text is too long:\r\n"
                                "a field holds at most 32767 characters."));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
