// Help > Content and Help > Web with the desktop opener intercepted.

#include "panel/product.h"
#include "tests/ui/boxreader.h"
#include "ui/UMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

const char* const kSchemes[] = {"file", "http", "https"};

class TestHelpMenu : public QObject {
    Q_OBJECT

    UrlRecorder recorder_;

    // Every opener call succeeds and is recorded.
    void InterceptOpener() {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder_, "open");
    }
    // Every opener call reports failure, as a desktop without a handler for
    // the document does: the handler named cannot be called.
    void FailOpener() {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder_,
                                            "noSuchOpener");
    }

    static void CheckHint(const BoxReading& box, const QString& text) {
        QVERIFY(box.shown);
        QCOMPARE(box.text, text);
        QVERIFY(!box.rich);
        QCOMPARE(box.title, QStringLiteral("系统提示System Hint"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttonCount, 1);
    }

private slots:
    void initTestCase() { InterceptOpener(); }
    void cleanupTestCase() {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init() {
        recorder_.opened.clear();
        InterceptOpener();
    }

    // The program sits in <folder>/bin; a package puts the help in <folder>/share/belvano.
    void content_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("beside");    // file, none or folder
        QTest::addColumn<QString>("installed"); // file, none or folder
        QTest::addColumn<QString>("opens");     // beside, installed or none
        QTest::newRow("beside") << "plain"
                                << "file"
                                << "none"
                                << "beside";
        QTest::newRow("absent") << "plain"
                                << "none"
                                << "none"
                                << "none";
        QTest::newRow("folder in its place") << "plain"
                                             << "folder"
                                             << "none"
                                             << "none";
        QTest::newRow("installed only") << "plain"
                                        << "none"
                                        << "file"
                                        << "installed";
        QTest::newRow("beside wins over installed") << "plain"
                                                    << "file"
                                                    << "file"
                                                    << "beside";
        QTest::newRow("folder beside, installed file") << "plain"
                                                       << "folder"
                                                       << "file"
                                                       << "installed";
        QTest::newRow("installed folder only") << "plain"
                                               << "none"
                                               << "folder"
                                               << "none";
        QTest::newRow("shell metacharacters, beside") << "a b;$(touch pwned)&`touch x` 'q'"
                                                      << "file"
                                                      << "none"
                                                      << "beside";
        QTest::newRow("shell metacharacters, installed") << "a b;$(touch pwned)&`touch x` 'q'"
                                                         << "none"
                                                         << "file"
                                                         << "installed";
        QTest::newRow("shell metacharacters, absent") << "a b;$(touch pwned)|c"
                                                      << "none"
                                                      << "none"
                                                      << "none";
        QTest::newRow("Chinese folder") << "波动 计算"
                                        << "file"
                                        << "none"
                                        << "beside";
        QTest::newRow("markup in the path, absent")
            << "<h1>1</h1><a href=\"file:///etc/passwd\">x</a><img src=\"x.png\">"
            << "none"
            << "none"
            << "none";
    }
    void content() {
        QFETCH(QString, folder);
        QFETCH(QString, beside);
        QFETCH(QString, installed);
        QFETCH(QString, opens);
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/share/belvano")));
        const QString base = root + QStringLiteral("/bin/belvano");
        const QString besidePath = base + QStringLiteral(".chm");
        const QString installedPath = root + QStringLiteral("/share/belvano/belvano.chm");
        for (const auto& [kind, path] :
             {std::pair{beside, besidePath}, {installed, installedPath}}) {
            if (kind == QLatin1String("file")) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else if (kind == QLatin1String("folder")) {
                QVERIFY(QDir().mkpath(path));
            }
        }

        auto window = std::make_unique<TFrmMain>(base.toStdString());
        QCOMPARE(QString::fromStdString(window->HelpFileName()), besidePath);
        // Slashes in the folder name make nested folders, which the lookup writes cleaned.
        QCOMPARE(QString::fromStdString(window->InstalledHelpFileName()),
                 QDir::cleanPath(installedPath));
        const BoxReading box = RunAndReadBox([&] { window->ui.MnuContent->trigger(); });
        if (opens == QLatin1String("none")) {
            QVERIFY(recorder_.opened.isEmpty());
            // The box names the place beside the program, twice.
            CheckHint(box, QStringLiteral("不能打开帮助文件") + besidePath +
                               QStringLiteral("\r\nCan not Open Help File") + besidePath);
        } else {
            QVERIFY(!box.shown);
            const QString expected = opens == QLatin1String("beside") ? besidePath : installedPath;
            QCOMPARE(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(expected)});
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
        TFrmMain window(dir.filePath(QStringLiteral("bin/wellen.tool")).toStdString());
        QCOMPARE(QString::fromStdString(window.HelpFileName()),
                 dir.filePath(QStringLiteral("bin/wellen.chm")));
        QCOMPARE(QString::fromStdString(window.InstalledHelpFileName()),
                 dir.filePath(QStringLiteral("share/belvano/wellen.chm")));
    }

    // The build puts the compiled help beside the program it builds.
    void realHelpFileBesideTheBuiltProgram() {
        const QString program = QStringLiteral(BELVANO_PROGRAM);
        const QString help = QFileInfo(program).path() + QStringLiteral("/belvano.chm");
        QFile file(help);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(help));
        QCOMPARE(file.read(4), QByteArray("ITSF")); // a compiled help file's signature

        TFrmMain window(program.toStdString());
        const BoxReading box = RunAndReadBox([&] { window.ui.MnuContent->trigger(); });
        QVERIFY(!box.shown);
        QCOMPARE(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
    }

    void web() {
        QTemporaryDir dir;
        TFrmMain window(dir.filePath(QStringLiteral("belvano")).toStdString());
        const BoxReading box = RunAndReadBox([&] { window.ui.MnuWeb->trigger(); });
        QVERIFY(!box.shown);
        QCOMPARE(recorder_.opened, QList<QUrl>{QUrl(QString::fromUtf8(product::kWebUrl))});
        QVERIFY(recorder_.opened.front().isValid());
    }

    // The desktop's opener reports failure: each command says so in its box.
    void openerFails_data() {
        QTest::addColumn<QString>("command"); // content or web
        QTest::addColumn<QString>("where");   // beside or installed, for content
        QTest::newRow("help file beside") << "content"
                                          << "beside";
        QTest::newRow("installed help file") << "content"
                                             << "installed";
        QTest::newRow("web page") << "web"
                                  << "";
    }
    void openerFails() {
        QFETCH(QString, command);
        QFETCH(QString, where);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share/belvano")));
        const QString help = where == QLatin1String("installed")
                                 ? dir.filePath(QStringLiteral("share/belvano/belvano.chm"))
                                 : dir.filePath(QStringLiteral("bin/belvano.chm"));
        QFile file(help);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        TFrmMain window(dir.filePath(QStringLiteral("bin/belvano")).toStdString());
        FailOpener();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchOpener")));
        QAction* action = command == QLatin1String("web") ? window.ui.MnuWeb : window.ui.MnuContent;
        const BoxReading box = RunAndReadBox([&] { action->trigger(); });
        if (command == QLatin1String("web")) {
            const QString address = QString::fromUtf8(product::kWebUrl);
            CheckHint(box, QStringLiteral("不能打开网页") + address +
                               QStringLiteral("\r\nCan not Open Web Page") + address);
        } else {
            CheckHint(box, QStringLiteral("不能打开帮助文件") + help +
                               QStringLiteral("\r\nCan not Open Help File") + help);
        }
    }

    // Paths and addresses are shown as text, never as markup.
    void hintShowsMarkupLiterally() {
        QTemporaryDir dir;
        const QString folder =
            dir.filePath(QStringLiteral("<h1>x</h1><a href=\"file:///etc\">y</a>"));
        QVERIFY(QDir().mkpath(folder));
        TFrmMain window((folder + QStringLiteral("/belvano")).toStdString());
        QMessageBox* shown = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (shown) {
                format = shown->textFormat();
                shown->accept();
            }
        });
        window.ui.MnuContent->trigger();
        QVERIFY(shown);
        QCOMPARE(format, Qt::PlainText);
    }
};

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
