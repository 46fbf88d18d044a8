// The phone-access dialog, the About box and the QR picture, on the offscreen platform.

#include "panel/product.h"
#include "tests/ui/children.h"
#include "tests/ui/form.h"
#include "ui/UAboutBox.h"
#include "ui/UVisitePhone.h"
#include "ui/programstyle.h"
#include "ui/qrimage.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <QAccessible>
#include <QImageReader>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// What a phone would read: the raw bytes of the QR code in the picture.
std::optional<QByteArray> Decode(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                         static_cast<int>(grey.bytesPerLine())),
        hints);
    if (!result.isValid())
        return std::nullopt;
    const ZXing::ByteArray& bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

bool IsBlack(QRgb c) {
    return (c & 0xFFFFFF) == 0;
}
bool IsWhite(QRgb c) {
    return (c & 0xFFFFFF) == 0xFFFFFF;
}

// The symbol as drawn: its box and its module size and count.
struct Symbol {
    QRect box;
    int scale = 0;
    int modules = 0;
};

// Measures the symbol in a QR picture, failing the test unless the picture is
// pure black and white and the symbol is made of whole square modules.
void MeasureSymbol(const QImage& image, Symbol& symbol) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (!IsBlack(c) && !IsWhite(c))
                QFAIL(qPrintable(QStringLiteral("grey pixel %1 at %2,%3")
                                     .arg(c, 8, 16, QLatin1Char('0'))
                                     .arg(x)
                                     .arg(y)));
            if (IsBlack(c)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY2(right >= 0, "no black pixel");
    symbol.box = QRect(QPoint(left, top), QPoint(right, bottom));
    QCOMPARE(symbol.box.width(), symbol.box.height());

    // The top-left finder pattern starts the top row with seven dark modules.
    int run = 0;
    while (left + run <= right && IsBlack(image.pixel(left + run, top)))
        ++run;
    QCOMPARE(run % 7, 0);
    symbol.scale = run / 7;
    QCOMPARE(symbol.box.width() % symbol.scale, 0);
    symbol.modules = symbol.box.width() / symbol.scale;
    QVERIFY2(symbol.modules >= 21 && symbol.modules <= 177 && (symbol.modules - 17) % 4 == 0,
             qPrintable(QString::number(symbol.modules)));

    // Every module is one colour throughout.
    for (int my = 0; my < symbol.modules; ++my) {
        for (int mx = 0; mx < symbol.modules; ++mx) {
            const int x0 = left + mx * symbol.scale, y0 = top + my * symbol.scale;
            const QRgb first = image.pixel(x0, y0);
            for (int y = y0; y < y0 + symbol.scale; ++y) {
                for (int x = x0; x < x0 + symbol.scale; ++x) {
                    if (image.pixel(x, y) != first)
                        QFAIL(qPrintable(QStringLiteral("module %1,%2 is not uniform at %3,%4")
                                             .arg(mx)
                                             .arg(my)
                                             .arg(x)
                                             .arg(y)));
                }
            }
        }
    }
}

// Shows the dialog modally; once it is up, whileUp() runs inside its event loop
// and has to close it. A dialog still up after five seconds is closed with -1,
// so a fault fails the test instead of hanging it.
int ExecWith(QDialog& dialog, const std::function<void()>& whileUp) {
    QTimer::singleShot(0, &dialog, whileUp);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.done(-1);
    });
    guard.start(5000);
    return dialog.exec();
}

// The widget that takes the keys in a dialog that is up.
QWidget* KeyTarget(QDialog& dialog) {
    QWidget* focus = dialog.focusWidget();
    return focus ? focus : &dialog;
}

// The site's home page, the value of the build's cache the site is built for.
const QByteArray kWebUrl(BELVANO_SITE_HOME);

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    // Like the program, one instance of each for the whole run.
    TFrmVisitePhone* phone_ = nullptr;
    TAboutBox* about_ = nullptr;

    QDialog* DialogNamed(const QString& name) {
        return name == QLatin1String("phone") ? static_cast<QDialog*>(phone_) : about_;
    }

private slots:
    void initTestCase() {
        phone_ = new TFrmVisitePhone;
        about_ = new TAboutBox;
    }
    void cleanupTestCase() {
        delete about_;
        delete phone_;
    }

    void qrImage_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("product address") << kWebUrl << 210;
        QTest::newRow("case kept") << QByteArray("https://Example.ORG/Belvano?Wave=A&b=c") << 210;
        QTest::newRow("digits only") << QByteArray("0123456789012345678901234567") << 210;
        QTest::newRow("UTF-8") << QByteArray("波动计算器Belvano") << 210;
        QTest::newRow("long, small modules")
            << QByteArray("https://belvano.example.org/?q=").append(QByteArray(500, 'x')) << 210;
        QTest::newRow("odd size") << QByteArray("https://belvano.example.org/") << 101;
        QTest::newRow("narrow quiet zone") << QByteArray("Belvano") << 27;
    }
    void qrImage() {
        QFETCH(QByteArray, text);
        QFETCH(int, size);
        const QImage image = QrImage(text, size);
        QCOMPARE(image.size(), QSize(size, size));

        Symbol symbol;
        MeasureSymbol(image, symbol);
        if (QTest::currentTestFailed())
            return;
        // A quiet zone of four modules where it fits, and the largest module that fits with it.
        const int quiet = std::min(4, (size - symbol.modules) / 2);
        QCOMPARE(symbol.scale, size / (symbol.modules + 2 * quiet));
        // Centred: the white margins differ by at most one pixel on each axis.
        const int marginLeft = symbol.box.left(), marginRight = size - 1 - symbol.box.right();
        const int marginTop = symbol.box.top(), marginBottom = size - 1 - symbol.box.bottom();
        QVERIFY(std::abs(marginLeft - marginRight) <= 1);
        QVERIFY(std::abs(marginTop - marginBottom) <= 1);
        QVERIFY(std::min({marginLeft, marginRight, marginTop, marginBottom}) >=
                quiet * symbol.scale);

        const std::optional<QByteArray> decoded = Decode(image);
        QVERIFY2(decoded, "the decoder found no QR code");
        QCOMPARE(*decoded, text);
    }

    void qrImageRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << QByteArray() << 210;
        QTest::newRow("NUL inside") << QByteArray("https://a\0b", 11) << 210;
        QTest::newRow("too long for any code") << QByteArray(3000, 'a') << 210;
        QTest::newRow("symbol wider than picture") << QByteArray("Belvano") << 20;
        QTest::newRow("no picture") << QByteArray("Belvano") << 0;
    }
    void qrImageRefused() {
        QFETCH(QByteArray, text);
        QFETCH(int, size);
        QVERIFY(QrImage(text, size).isNull());
    }

    void frames_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("fontPixels");
        QTest::newRow("phone") << "phone"
                               << QStringLiteral("手机二维码访问本软件网站Visite with 2-Dims Code")
                               << 15;
        QTest::newRow("about") << "about" << QStringLiteral("关于本软件About") << 12;
    }
    void frames() {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(int, fontPixels);
        QDialog* d = DialogNamed(dialog);
        // The client size the dialog's form has.
        const QSize client = ReadForm(d->objectName())[d->objectName()].geometry.size();
        QVERIFY(!client.isEmpty());
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(d->font().pixelSize(), fontPixels);
        // Fixed size, close box only.
        QCOMPARE(d->minimumSize(), client);
        QCOMPARE(d->maximumSize(), client);
        const Qt::WindowFlags flags = d->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        for (Qt::WindowType absent : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                      Qt::WindowContextHelpButtonHint})
            QVERIFY(!flags.testFlag(absent));

        // Shown: the client size holds and the window sits in the middle of the screen.
        QSize shownSize;
        QPoint shownCentre;
        bool wasModal = false;
        ExecWith(*d, [&] {
            shownSize = d->size();
            shownCentre = d->frameGeometry().center();
            wasModal = QApplication::activeModalWidget() == d;
            d->close();
        });
        QCOMPARE(shownSize, client);
        QVERIFY(wasModal);
        const QPoint screenCentre = d->screen()->availableGeometry().center();
        QVERIFY2((shownCentre - screenCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2, screen centre %3,%4")
                                .arg(shownCentre.x())
                                .arg(shownCentre.y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
    }

    void controls_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        const QString phone = QStringLiteral("phone"), about = QStringLiteral("about");
        const QString phoneForm = QStringLiteral("TFRMVISITEPHONE");
        const QString aboutForm = QStringLiteral("TABOUTBOX"), panel = QStringLiteral("Panel1");
        QTest::newRow("Img2DimsCode")
            << phone << "Img2DimsCode" << phoneForm << "QLabel" << QString();
        QTest::newRow("BtnClose") << phone << "BtnClose" << phoneForm << "QPushButton"
                                  << QStringLiteral("关闭&Close");
        QTest::newRow("Panel1") << about << "Panel1" << aboutForm << "QFrame" << QString();
        QTest::newRow("ProgramIcon") << about << "ProgramIcon" << panel << "QLabel" << QString();
        QTest::newRow("ProductName")
            << about << "ProductName" << panel << "QLabel" << QStringLiteral("Belvano");
        QTest::newRow("Version") << about << "Version" << panel << "QLabel"
                                 << QStringLiteral("版本号Version\uFF1A2025");
        QTest::newRow("Copyright")
            << about << "Copyright" << panel << "QLabel" << QString::fromUtf8(product::kRightsZh);
        QTest::newRow("Label1") << about << "Label1" << panel << "QLabel"
                                << QString::fromUtf8(product::kRightsEn);
        QTest::newRow("OKButton") << about << "OKButton" << aboutForm << "QPushButton"
                                  << QStringLiteral("关闭&OK");
    }
    void controls() {
        QFETCH(QString, dialog);
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QDialog* d = DialogNamed(dialog);
        QWidget* w = d->findChild<QWidget*>(name);
        QVERIFY(w);
        // Where the dialog's form puts it, inside its parent.
        const QRect geometry = ReadForm(d->objectName())[name].geometry;
        QVERIFY(!geometry.isEmpty());
        QVERIFY(QRect(QPoint(), w->parentWidget()->size()).contains(geometry));
        QVERIFY(w->inherits(className.toLatin1().constData()));
        QCOMPARE(w->parentWidget()->objectName(), parentName);
        if (qobject_cast<QLabel*>(w) && w->size() != geometry.size()) {
            // A text label may be taller or wider, as its font needs, never smaller.
            QCOMPARE(w->pos(), geometry.topLeft());
            QVERIFY(w->width() >= geometry.width());
            QVERIFY(w->height() >= geometry.height());
        } else {
            QCOMPARE(w->geometry(), geometry);
        }
        if (auto* label = qobject_cast<QLabel*>(w))
            QCOMPARE(label->text(), text);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            QCOMPARE(button->text(), text);
    }

    void aboutDefaultButton() {
        QVERIFY(Child<QPushButton>(*about_, "OKButton")->isDefault());
        // Enter anywhere in the box presses it and closes the box with OK.
        const int result =
            ExecWith(*about_, [&] { QTest::keyClick(KeyTarget(*about_), Qt::Key_Return); });
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // Enter and keypad Enter on a focused button press it.
    void enterOnFocusedButton_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("phone, Enter") << "phone" << int(Qt::Key_Return) << int(QDialog::Rejected);
        QTest::newRow("phone, keypad Enter")
            << "phone" << int(Qt::Key_Enter) << int(QDialog::Rejected);
        QTest::newRow("about, Enter") << "about" << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("about, keypad Enter")
            << "about" << int(Qt::Key_Enter) << int(QDialog::Accepted);
    }
    void enterOnFocusedButton() {
        QFETCH(QString, dialog);
        QFETCH(int, key);
        QDialog* d = DialogNamed(dialog);
        QPushButton* button = d == phone_ ? Child<QPushButton>(*phone_, "BtnClose")
                                          : Child<QPushButton>(*about_, "OKButton");
        int clicks = 0;
        const auto counting = connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        bool focused = false;
        const int result = ExecWith(*d, [&] {
            if (!QTest::qWaitForWindowActive(d))
                return;
            button->setFocus(Qt::TabFocusReason);
            focused = button->hasFocus();
            const Qt::KeyboardModifiers modifiers =
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(button, Qt::Key(key), modifiers);
        });
        disconnect(counting);
        QVERIFY(focused);
        QCOMPARE(clicks, 1);
        QTEST(result, "result");
    }

    // Every text label is as tall and as wide as its font needs: nothing of
    // the text, descenders included, touches its bottom edge, and none of it
    // is cut at its right one, at whatever scale the run has (QT_SCALE_FACTOR).
    void aboutLabelsFitTheirFont() {
        QVERIFY(QString::fromUtf8(product::kRightsEn).contains(QRegularExpression("[gjpqy]")));
        // As the user sees them: the box fits its labels when it is first shown.
        about_->show();
        QVERIFY(QTest::qWaitForWindowExposed(about_));
        const auto hide = qScopeGuard([this] { about_->hide(); });
        for (QLabel* label :
             {Child<QLabel>(*about_, "ProductName"), Child<QLabel>(*about_, "Version"),
              Child<QLabel>(*about_, "Copyright"), Child<QLabel>(*about_, "Label1")}) {
            const QByteArray name = label->objectName().toLatin1();
            QVERIFY2(label->height() >= label->fontMetrics().height(), name.constData());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     (name + " is cut at its right edge").constData());
            const QImage shown = label->grab().toImage();
            const QRgb background = label->palette().color(QPalette::Window).rgb();
            int inked = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if ((shown.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF))
                        continue;
                    ++inked;
                    QVERIFY2(y < shown.height() - 1,
                             (name + " is cut at its bottom edge, scale " +
                              QByteArray::number(label->devicePixelRatioF()))
                                 .constData());
                }
            }
            QVERIFY2(inked > 0, name.constData());
        }
    }

    // A screen reader names the QR picture by the address it holds.
    void phonePictureNamed() {
        QLabel* picture = Child<QLabel>(*phone_, "Img2DimsCode");
        QVERIFY(picture->accessibleName().contains(QString::fromUtf8(product::kWebUrl)));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picture);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), picture->accessibleName());
    }

    // The pictures the build baked are the pixels of their sources, as Qt's
    // own reader gives them.
    void bakedPicturesMatchTheirSources_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        const QString qt = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
        QTest::newRow("icon") << "belvano" << QStringLiteral(BELVANO_ICON_PNG);
        QTest::newRow("group box") << "fusion_groupbox" << qt + "fusion_groupbox.png";
        QTest::newRow("overflow arrow")
            << "toolbar-ext-h-rtl-16" << qt + "toolbar-ext-h-rtl-16.png";
    }
    void bakedPicturesMatchTheirSources() {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QImageReader reader(source, "png");
        const QImage want = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!want.isNull());
        const QImage baked =
            BakedPixmap(name).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(baked.size(), want.size());
        QCOMPARE(baked, want);
    }

    void aboutIcon() {
        const QImage icon(QStringLiteral(BELVANO_ICON_PNG));
        QCOMPARE(icon.size(), QSize(32, 32));
        QLabel* label = Child<QLabel>(*about_, "ProgramIcon");
        QCOMPARE(label->pixmap().size(), QSize(32, 32));
        // Drawn unscaled at the top-left: every opaque pixel of the icon lands where it is.
        const QImage shown = label->grab().toImage();
        QCOMPARE(shown.size(), QSize(33, 33));
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb want = icon.pixel(x, y);
                if (qAlpha(want) != 255)
                    continue;
                ++opaque;
                QCOMPARE(shown.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF);
            }
        }
        QVERIFY(opaque > 32 * 32 / 2);
    }

    void aboutPanelBevel() {
        // Lowered outer edge (dark top-left, light bottom-right) around a raised
        // inner one (light top-left, dark bottom-right).
        const QImage panel = Child<QWidget>(*about_, "Panel1")->grab().toImage();
        const int r = panel.width() - 1, b = panel.height() - 1;
        const int mid = panel.height() / 2, centre = panel.width() / 2;
        auto grey = [&](int x, int y) { return qGray(panel.pixel(x, y)); };
        QVERIFY(grey(0, mid) < grey(r, mid));
        QVERIFY(grey(centre, 0) < grey(centre, b));
        QVERIFY(grey(1, mid) > grey(r - 1, mid));
        QVERIFY(grey(centre, 1) > grey(centre, b - 1));
        // Inside the bevels: the dialog colour.
        QCOMPARE(panel.pixel(2, mid), about_->palette().color(QPalette::Window).rgb());
    }

    void phonePicture() {
        QLabel* label = Child<QLabel>(*phone_, "Img2DimsCode");
        QCOMPARE(label->pixmap().size(), QSize(210, 210));
        // What the screen shows, not only what the label holds.
        const QImage shown = label->grab().toImage();
        QCOMPARE(shown.size(), QSize(210, 210));
        Symbol symbol;
        MeasureSymbol(shown, symbol);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(symbol.scale >= 2);
        const std::optional<QByteArray> decoded = Decode(shown);
        QVERIFY2(decoded, "the decoder found no QR code");
        QCOMPARE(*decoded, kWebUrl);
    }

    // Both dialogs, any number of times, in any order, closed every way they
    // can be: each showing looks exactly like the first one.
    void repeatedShowings() {
        enum How { Button, Escape, CloseBox, Enter };
        struct Step {
            QDialog* dialog;
            How how;
            int result;
        };
        const Step steps[] = {
            {phone_, Button, QDialog::Rejected},   {about_, Enter, QDialog::Accepted},
            {phone_, Escape, QDialog::Rejected},   {about_, Button, QDialog::Accepted},
            {about_, CloseBox, QDialog::Rejected}, {phone_, CloseBox, QDialog::Rejected},
            {about_, Escape, QDialog::Rejected},   {phone_, Button, QDialog::Rejected},
            {phone_, Button, QDialog::Rejected},   {about_, Button, QDialog::Accepted},
        };
        QHash<QDialog*, QImage> firstLook;
        QHash<QDialog*, QRect> firstPlace;
        int index = 0;
        for (const Step& step : steps) {
            QDialog& d = *step.dialog;
            QImage look;
            QRect place;
            const int result = ExecWith(d, [&] {
                look = d.grab().toImage();
                place = d.geometry();
                QPushButton* button = &d == phone_ ? Child<QPushButton>(*phone_, "BtnClose")
                                                   : Child<QPushButton>(*about_, "OKButton");
                switch (step.how) {
                case Button:
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                case Escape:
                    QTest::keyClick(KeyTarget(d), Qt::Key_Escape);
                    break;
                case CloseBox:
                    d.close();
                    break;
                case Enter:
                    QTest::keyClick(KeyTarget(d), Qt::Key_Return);
                    break;
                }
            });
            const QByteArray where = "step " + QByteArray::number(index++);
            QVERIFY2(result == step.result, where.constData());
            QVERIFY2(!d.isVisible(), where.constData());
            QVERIFY2(!look.isNull(), where.constData());
            if (!firstLook.contains(&d)) {
                firstLook.insert(&d, look);
                firstPlace.insert(&d, place);
                continue;
            }
            QVERIFY2(look == firstLook.value(&d), where.constData());
            QCOMPARE(place, firstPlace.value(&d));
        }
        QCOMPARE(firstLook.size(), 2);
    }

    // While a dialog is up, clicks on the program's other window do nothing.
    void otherWindowBlocked() {
        QWidget main;
        main.resize(200, 100);
        QPushButton button(QStringLiteral("x"), &main);
        button.setGeometry(10, 10, 80, 25);
        int clicks = 0;
        connect(&button, &QPushButton::clicked, this, [&] { ++clicks; });
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Clicked through the window system, where a modal dialog blocks input.
        const QPoint buttonCentre = button.geometry().center();

        for (QDialog* d : {static_cast<QDialog*>(phone_), static_cast<QDialog*>(about_)}) {
            ExecWith(*d, [&] {
                QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, buttonCentre);
                d->close();
            });
            QCOMPARE(clicks, 0);
        }
        // The same click once the dialogs are gone gets through.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, buttonCentre);
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
