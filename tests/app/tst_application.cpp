// The application object as the program makes it, in the user's language.

#include "app/BelvanoApplication.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Qt's own texts (a field's context menu, a standard button) follow the
    // locale the program was started in; run once per locale of the table.
    void qtTextsInUserLanguage() {
        struct Texts {
            const char* locale;
            const char* undo;
            const char* selectAll;
            const char* ok;
        };
        // clang-format off
        const Texts table[] = {
            {"zh_CN", "撤消(&U)",     "全选",        "确定"},
            {"de_DE", "&Rückgängig",  "Alles auswählen", "OK"},
            {"C",     "&Undo",        "Select All",  "OK"},
        };
        // clang-format on
        const QString locale = QLocale::system().name();
        const Texts* texts = nullptr;
        for (const Texts& t : table)
            if (locale == QLatin1String(t.locale))
                texts = &t;
        QVERIFY2(texts, qPrintable(QStringLiteral("no texts for locale ") + locale));

        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QList<QAction*> actions = menu->actions();
        QVERIFY(!actions.isEmpty());
        QCOMPARE(actions.front()->text().section(QLatin1Char('\t'), 0, 0),
                 QString::fromUtf8(texts->undo));
        QCOMPARE(actions.back()->text().section(QLatin1Char('\t'), 0, 0),
                 QString::fromUtf8(texts->selectAll));

        QDialogButtonBox buttons(QDialogButtonBox::Ok);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(texts->ok));
    }

    // The window icon carries the icon theme's sizes up to 128, so that task
    // switchers and a double scale get a picture drawn at their size.
    void windowIconAtEverySize() {
        const QIcon icon = QApplication::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (const int side : {16, 24, 32, 48, 64, 128}) {
            const QSize size(side, side);
            QVERIFY2(sizes.contains(size), qPrintable(QString::number(side)));
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), size);
            // Drawn, not blank: some pixels opaque, some not.
            bool opaque = false;
            bool clear = false;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    (qAlpha(image.pixel(x, y)) == 255 ? opaque : clear) = true;
            QVERIFY(opaque && clear);
        }
    }
};

int main(int argc, char* argv[]) {
    BelvanoApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
