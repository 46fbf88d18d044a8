// Help > Content and Help > Web with the desktop opener intercepted.

#include "UMain.h"
#include "boxreader.h"
#include "product.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestHelpMenu : public QObject {
    Q_OBJECT

    UrlRecorder recorder_;

private slots:
    void initTestCase() {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder_, "open");
    }
    void cleanupTestCase() {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init() { recorder_.opened.clear(); }

    void content_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("helpKind"); // file, none or folder
        QTest::newRow("present") << "plain"
                                 << "file";
        QTest::newRow("absent") << "plain"
                                << "none";
        QTest::newRow("folder in its place") << "plain"
                                             << "folder";
        QTest::newRow("shell metacharacters, present") << "a b;$(touch pwned)&`touch x` 'q'"
                                                       << "file";
        QTest::newRow("shell metacharacters, absent") << "a b;$(touch pwned)|c"
                                                      << "none";
        QTest::newRow("Chinese folder") << "波动 计算"
                                        << "file";
        QTest::newRow("markup in the path, absent")
            << "<h1>1</h1><a href=\"file:///etc/passwd\">x</a><img src=\"x.png\">"
            << "none";
    }
    void content() {
        QFETCH(QString, folder);
        QFETCH(QString, helpKind);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(folder));
        const QString base = dir.path() + QLatin1Char('/') + folder + QStringLiteral("/belvano");
        const QString help = base + QStringLiteral(".chm");
        if (helpKind == QLatin1String("file")) {
            QFile file(help);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (helpKind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(help));
        }

        auto window = std::make_unique<TFrmMain>(base.toStdString());
        QCOMPARE(QString::fromStdString(window->HelpFileName()), help);
        const BoxReading box = RunAndReadBox([&] { window->ui.MnuContent->trigger(); });
        if (helpKind == QLatin1String("file")) {
            QVERIFY(!box.shown);
            QCOMPARE(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
        } else {
            QVERIFY(recorder_.opened.isEmpty());
            QVERIFY(box.shown);
            QCOMPARE(box.text, QStringLiteral("不能打开帮助文件") + help +
                                   QStringLiteral("\r\nCan not Open Help File") + help);
            QVERIFY(!box.rich);
            QCOMPARE(box.title, QStringLiteral("系统提示System Hint"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.buttonCount, 1);
        }
        // Nothing in the path was run.
        window.reset();
        for (const char* trace : {"pwned", "x"}) {
            QVERIFY(!QFile::exists(QString::fromLatin1(trace)));
            QVERIFY(!QFile::exists(dir.filePath(QString::fromLatin1(trace))));
        }
    }

    void renamedProgramLooksForItsOwnHelp() {
        QTemporaryDir dir;
        TFrmMain window(dir.filePath(QStringLiteral("wellen.tool")).toStdString());
        QCOMPARE(QString::fromStdString(window.HelpFileName()),
                 dir.filePath(QStringLiteral("wellen.chm")));
    }

    void web() {
        QTemporaryDir dir;
        TFrmMain window(dir.filePath(QStringLiteral("belvano")).toStdString());
        const BoxReading box = RunAndReadBox([&] { window.ui.MnuWeb->trigger(); });
        QVERIFY(!box.shown);
        QCOMPARE(recorder_.opened, QList<QUrl>{QUrl(QString::fromUtf8(product::kWebUrl))});
        QVERIFY(recorder_.opened.front().isValid());
    }
};

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
