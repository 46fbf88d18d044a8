// The web page's clicks against the main window's: the same field texts and
// button, through the entry the page calls (byte buffers in, byte results
// out), must give the fields or the error box text the window gives.

#include "ErrorBox.h"
#include "UMain.h"
#include "entry.h"
#include "errors.h"
#include "numtext.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Both routes end in this form, so the test compares page with window member by member.
struct Outcome {
    QStringList fields; // Hz, m/s, m: new texts, or as typed after an error
    QString message;    // what the error box shows; empty when done
};

// Calls the click handlers directly, so a failed calculation arrives here as an AppError and no
// box opens. Button 0 is frequency, 1 speed, and any other number wavelength.
Outcome ThroughWindow(TFrmMain& window, int button, const QStringList& typed) {
    QLineEdit* edits[] = {window.ui.EditHz, window.ui.EditV, window.ui.EditBochang};
    for (int i = 0; i < 3; ++i)
        edits[i]->setText(typed[i]);
    QString message;
    try {
        if (button == 0)
            window.BtnCalcFClick();
        else if (button == 1)
            window.BtnCalcVClick();
        else
            window.BtnCalceWaveClick();
    } catch (const AppError& error) {
        message = QString::fromStdString(ErrorBoxText(error.Message()));
    }
    // Read after the catch, so these are the texts the handler left, failed or not.
    return {{edits[0]->text(), edits[1]->text(), edits[2]->text()}, message};
}

// The size comes separately, so the bytes need no terminator. Fields are 0 to 2, and -1 is the
// error message.
QString Result(int field) {
    return QString::fromUtf8(BelvanoResult(field), BelvanoResultSize(field));
}

// As web/app.js does it.
Outcome ThroughPage(int button, const QStringList& typed, char separator) {
    for (int i = 0; i < 3; ++i) {
        const QByteArray bytes = typed[i].toUtf8();
        // Sizes count UTF-8 bytes: " 五 " is three characters but five bytes.
        char* buffer = BelvanoFieldBuffer(i, static_cast<int>(bytes.size()));
        if (!buffer)
            return {typed, QStringLiteral("no buffer")};
        std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // Only a return of 1 means the results are filled in. Otherwise the typed texts stand and the
    // message is fetched.
    if (BelvanoClick(button, separator) == 1)
        return {{Result(0), Result(1), Result(2)}, {}};
    return {typed, Result(-1)};
}

} // namespace

class TestWebClick : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_, so the window goes before its directory does.
    std::unique_ptr<TFrmMain> window_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        window_ =
            std::make_unique<TFrmMain>(dir_.filePath(QStringLiteral("belvano")).toStdString());
    }
    void cleanupTestCase() {
        window_.reset();
        // The last rows leave the comma set.
        SetDecimalSeparator('.');
    }

    void sameAsWindow_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message"); // the expected error, empty when done
        const QString none;
        QTest::newRow("680") << '.' << 0 << QStringList{"1", "340", "0.5"} << none;
        QTest::newRow("1/3") << '.' << 2 << QStringList{"3", "1", "1"} << none;
        QTest::newRow("2/3") << '.' << 0 << QStringList{"1", "2", "3"} << none;
        QTest::newRow("product") << '.' << 1 << QStringList{"0.1", "0", "0.2"} << none;
        // 2.50 times -0 is a negative zero, which both routes must write alike.
        QTest::newRow("normalised") << '.' << 1 << QStringList{" 2.50 ", "1e3", "-0"} << none;
        QTest::newRow("scientific") << '.' << 2 << QStringList{"1e-300", "1.5", "7"} << none;
        // 1e-200 squared is 1e-400, below the smallest double: a zero and no error.
        QTest::newRow("underflow to zero")
            << '.' << 1 << QStringList{"1e-200", "5", "1e-200"} << none;
        // Frequency needs just speed and wavelength, yet the empty frequency field is still an
        // error.
        QTest::newRow("all fields read")
            << '.' << 0 << QStringList{"", "340", "0.5"}
            << QStringLiteral("'' is not a valid floating point value.");
        QTest::newRow("wavelength reported first")
            << '.' << 0 << QStringList{"1", "x", "y"}
            << QStringLiteral("'y' is not a valid floating point value.");
        QTest::newRow("text quoted whole")
            << '.' << 1 << QStringList{" 五 ", "1", "1"}
            << QStringLiteral("' 五 ' is not a valid floating point value.");
        QTest::newRow("division by zero") << '.' << 0 << QStringList{"1", "1", "0"}
                                          << QStringLiteral("Floating point division by zero.");
        QTest::newRow("zero by zero") << '.' << 2 << QStringList{"0", "0", "1"}
                                      << QStringLiteral("Invalid floating point operation.");
        // 1e200 squared is 1e400, past the largest double, about 1.8e308.
        QTest::newRow("overflow") << '.' << 1 << QStringList{"1e200", "1", "1e200"}
                                  << QStringLiteral("Floating point overflow.");
        // Here the typed number itself is too large, although 1/1e999 would not be.
        QTest::newRow("stored overflow") << '.' << 0 << QStringList{"1", "1", "1e999"}
                                         << QStringLiteral("Floating point overflow.");
        QTest::newRow("comma") << ',' << 0 << QStringList{"1", "340", "0,5"} << none;
        QTest::newRow("comma 1/3") << ',' << 2 << QStringList{"3", "1", "1"} << none;
        QTest::newRow("point under comma")
            << ',' << 0 << QStringList{"1", "340", "0.5"}
            << QStringLiteral("'0.5' is not a valid floating point value.");
    }
    void sameAsWindow() {
        QFETCH(char, separator);
        QFETCH(int, button);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        // The window takes the separator from this setting, the page as an argument.
        SetDecimalSeparator(separator);
        const Outcome window = ThroughWindow(*window_, button, typed);
        const Outcome page = ThroughPage(button, typed, separator);
        // The window is held to the written text first, then the page to the window.
        QCOMPARE(window.message, message);
        QCOMPARE(page.message, window.message);
        QCOMPARE(page.fields, window.fields);
        // ThroughPage returns the typed texts on an error, so with the comparison above this
        // proves that the window kept them too.
        if (!message.isEmpty())
            QCOMPARE(page.fields, typed);
    }

    void unknownButton() {
        QVERIFY(BelvanoFieldBuffer(3, 1) == nullptr);
        QVERIFY(BelvanoFieldBuffer(0, -1) == nullptr);
        QCOMPARE(BelvanoClick(3, '.'), 0);
        // In a full run the last row above leaves an error message behind; the unknown button must
        // not show it again.
        QCOMPARE(Result(-1), QString());
    }
};

QTEST_MAIN(TestWebClick)
#include "tst_webclick.moc"
