// Help > Content and Help > Web with the desktop opener intercepted.

#include "panel/product.h"
#include "tests/ui/boxreader.h"
#include "tests/ui/children.h"
#include "ui/UMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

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

    // Installed as a package would be: programs in <root>/bin, data in <root>/share.
    static InstallPlaces PlacesUnder(const QString& root) {
        return {(root + QStringLiteral("/bin")).toStdString(),
                (root + QStringLiteral("/share")).toStdString()};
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

    // The program sits in <folder>/bin with <folder>/share/belvano beside it,
    // as a package lays them out. Only where the build installs the program
    // does it look in the data folder; a copy anywhere else must not, since
    // whoever can write its parent folder (/tmp for a copy in /tmp/app) could
    // plant a "help file" there.
    void content_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("isInstalled"); // <folder>/bin is the install folder
        QTest::addColumn<QString>("beside");   // file, none or folder
        QTest::addColumn<QString>("inData");   // in <folder>/share/belvano: file, none or folder
        QTest::addColumn<QString>("opens");    // beside, installed or none
        // clang-format off
        QTest::newRow("beside")                          << "plain" << true  << "file"   << "none"   << "beside";
        QTest::newRow("absent")                          << "plain" << true  << "none"   << "none"   << "none";
        QTest::newRow("folder in its place")             << "plain" << true  << "folder" << "none"   << "none";
        QTest::newRow("installed only")                  << "plain" << true  << "none"   << "file"   << "installed";
        QTest::newRow("beside wins over installed")      << "plain" << true  << "file"   << "file"   << "beside";
        QTest::newRow("folder beside, installed file")   << "plain" << true  << "folder" << "file"   << "installed";
        QTest::newRow("installed folder only")           << "plain" << true  << "none"   << "folder" << "none";
        QTest::newRow("copy, planted data file")         << "plain" << false << "none"   << "file"   << "none";
        QTest::newRow("copy, own help and planted file") << "plain" << false << "file"   << "file"   << "beside";
        QTest::newRow("copy, folder beside, planted")    << "plain" << false << "folder" << "file"   << "none";
        QTest::newRow("shell metacharacters, beside")    << "a b;$(touch pwned)&`touch x` 'q'" << true << "file" << "none" << "beside";
        QTest::newRow("shell metacharacters, installed") << "a b;$(touch pwned)&`touch x` 'q'" << true << "none" << "file" << "installed";
        QTest::newRow("shell metacharacters, absent")    << "a b;$(touch pwned)|c" << true << "none" << "none" << "none";
        QTest::newRow("Chinese folder")                  << "波动 计算" << true << "file" << "none" << "beside";
        QTest::newRow("markup in the path, absent")
            << "<h1>1</h1><a href=\"file:///etc/passwd\">x</a><img src=\"x.png\">" << true << "none" << "none" << "none";
        // clang-format on
    }
    void content() {
        QFETCH(QString, folder);
        QFETCH(bool, isInstalled);
        QFETCH(QString, beside);
        QFETCH(QString, inData);
        QFETCH(QString, opens);
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/share/belvano")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere/bin"))));
        const QString base = root + QStringLiteral("/bin/belvano");
        const QString besidePath = base + QStringLiteral(".chm");
        const QString dataPath = root + QStringLiteral("/share/belvano/belvano.chm");
        for (const auto& [kind, path] : {std::pair{beside, besidePath}, {inData, dataPath}}) {
            if (kind == QLatin1String("file")) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else if (kind == QLatin1String("folder")) {
                QVERIFY(QDir().mkpath(path));
            }
        }

        auto window = std::make_unique<TFrmMain>(base.toStdString());
        if (isInstalled)
            window->SetInstallPlaces(PlacesUnder(root));
        else
            window->SetInstallPlaces(PlacesUnder(dir.filePath(QStringLiteral("elsewhere"))));
        QCOMPARE(QString::fromStdString(window->HelpFileName()), besidePath);
        QCOMPARE(QString::fromStdString(window->InstalledHelpFileName()),
                 isInstalled ? dataPath : QString());
        const BoxReading box =
            RunAndReadBox([&] { Child<QAction>(*window, "MnuContent")->trigger(); });
        if (opens == QLatin1String("none")) {
            QVERIFY(recorder_.opened.isEmpty());
            // The box names the place beside the program, twice.
            CheckHint(box, QStringLiteral("不能打开帮助文件") + besidePath +
                               QStringLiteral("\r\nCan not Open Help File") + besidePath);
        } else {
            QVERIFY(!box.shown);
            const QString expected = opens == QLatin1String("beside") ? besidePath : dataPath;
            QCOMPARE(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(expected)});
        }
        // Nothing in the path was run.
        window.reset();
        for (const char* trace : {"pwned", "x"}) {
            QVERIFY(!QFile::exists(QString::fromLatin1(trace)));
            QVERIFY(!QFile::exists(dir.filePath(QString::fromLatin1(trace))));
        }
    }

    // The install folder reached through a link is still the install folder,
    // and the configured folder may itself be a link.
    void installedThroughLinks_data() {
        QTest::addColumn<bool>("programViaLink");
        QTest::addColumn<bool>("configuredViaLink");
        QTest::newRow("program through a link") << true << false;
        QTest::newRow("configured folder a link") << false << true;
    }
    void installedThroughLinks() {
        QFETCH(bool, programViaLink);
        QFETCH(bool, configuredViaLink);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usr/share/belvano"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("usr/bin")),
                            dir.filePath(QStringLiteral("link"))));
        const QString data = dir.filePath(QStringLiteral("usr/share/belvano/belvano.chm"));
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString program = dir.filePath(programViaLink ? QStringLiteral("link/belvano")
                                                            : QStringLiteral("usr/bin/belvano"));
        TFrmMain window(program.toStdString());
        InstallPlaces places = PlacesUnder(dir.filePath(QStringLiteral("usr")));
        if (configuredViaLink)
            places.programFolder = dir.filePath(QStringLiteral("link")).toStdString();
        window.SetInstallPlaces(places);
        const BoxReading box =
            RunAndReadBox([&] { Child<QAction>(window, "MnuContent")->trigger(); });
        QVERIFY(!box.shown);
        QCOMPARE(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(data)});
    }

    // The program itself is never its help file, whatever it is called:
    // a copy named belvano.chm, or a hard link to it by that name.
    void programIsNeverItsHelp_data() {
        QTest::addColumn<QString>("programName");
        QTest::addColumn<bool>("hardLink"); // belvano.chm is a second name of the program
        QTest::newRow("a copy named belvano.chm") << "belvano.chm" << false;
        QTest::newRow("a hard link named belvano.chm") << "belvano" << true;
    }
    void programIsNeverItsHelp() {
        QFETCH(QString, programName);
        QFETCH(bool, hardLink);
        QTemporaryDir dir;
        const QString program = dir.filePath(programName);
        const QString help = dir.filePath(QStringLiteral("belvano.chm"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x7f"
                   "ELF");
        file.close();
        if (hardLink)
            QCOMPARE(
                ::link(QFile::encodeName(program).constData(), QFile::encodeName(help).constData()),
                0);
        TFrmMain window(program.toStdString());
        const BoxReading box =
            RunAndReadBox([&] { Child<QAction>(window, "MnuContent")->trigger(); });
        QVERIFY(recorder_.opened.isEmpty());
        CheckHint(box, QStringLiteral("不能打开帮助文件") + help +
                           QStringLiteral("\r\nCan not Open Help File") + help);
    }

    void renamedProgramLooksForItsOwnHelp() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        TFrmMain window(dir.filePath(QStringLiteral("bin/wellen.tool")).toStdString());
        window.SetInstallPlaces(PlacesUnder(dir.path()));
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
        const BoxReading box =
            RunAndReadBox([&] { Child<QAction>(window, "MnuContent")->trigger(); });
        QVERIFY(!box.shown);
        QCOMPARE(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
    }

    // F1 is Help > Content, from a field as from anywhere in the window.
    void f1OpensContent() {
        const QString program = QStringLiteral(BELVANO_PROGRAM);
        TFrmMain window(program.toStdString());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* edit = Child<QLineEdit>(window, "EditHz");
        edit->setFocus();
        const BoxReading box = RunAndReadBox([&] { QTest::keyClick(edit, Qt::Key_F1); });
        QVERIFY(!box.shown);
        QCOMPARE(recorder_.opened,
                 QList<QUrl>{QUrl::fromLocalFile(QFileInfo(program).path() +
                                                 QStringLiteral("/belvano.chm"))});
    }

    void web() {
        QTemporaryDir dir;
        TFrmMain window(dir.filePath(QStringLiteral("belvano")).toStdString());
        const BoxReading box = RunAndReadBox([&] { Child<QAction>(window, "MnuWeb")->trigger(); });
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
        window.SetInstallPlaces(PlacesUnder(dir.path()));
        FailOpener();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchOpener")));
        QAction* action = command == QLatin1String("web") ? Child<QAction>(window, "MnuWeb")
                                                          : Child<QAction>(window, "MnuContent");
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
        Child<QAction>(window, "MnuContent")->trigger();
        QVERIFY(shown);
        QCOMPARE(format, Qt::PlainText);
    }
};

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
