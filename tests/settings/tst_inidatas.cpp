// TIniDatas: the stored language, where its file lives, and what happens when
// the file is hostile or cannot be written.

#include "base/errors.h"
#include "settings/Uinidatas.h"
#include "settings/exepath.h"
#include "settings/location.h"
#include "tests/settings/settings_testutil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <climits>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using settings_test::Bytes;
using settings_test::Entries;
using settings_test::ReadBytes;
using settings_test::View;
using settings_test::WriteBytes;

namespace {

std::vector<std::string> g_reported;

void CollectReport(const std::string& message) {
    g_reported.push_back(message);
}

// Collects what the destructor reports for the length of a test.
struct ReportCollector {
    ReportCollector() {
        g_reported.clear();
        TIniDatas::SetSaveFailureReporter(&CollectReport);
    }
    ~ReportCollector() { TIniDatas::SetSaveFailureReporter(nullptr); }
};

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QByteArray Stored(const QByteArray& value) {
    return "[Setting]\nbChinese=" + value + "\n";
}

} // namespace

class TstIniDatas : public QObject {
    Q_OBJECT

private slots:
    void init();
    void strToIntDef_data();
    void strToIntDef();
    void load_data();
    void load();
    void lifecycle();
    void twoRuns_data();
    void twoRuns();
    void defaultConstructorUsesExecutable();
    void saveFailure_data();
    void saveFailure();
    void hostileFiles_data();
    void hostileFiles();
    void placement_data();
    void placement();
    void perUserStore();
    void userStoreRule_data();
    void userStoreRule();
    void installedProgram();

private:
    QTemporaryDir userConfig_;
};

// A test that ends up in the user's store never touches the real one.
void TstIniDatas::init() {
    QVERIFY(userConfig_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userConfig_.path()));
}

void TstIniDatas::strToIntDef_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    const int def = 12345; // tells "invalid" from any value in the table
    QTest::newRow("zero") << Bytes("0") << 0;
    QTest::newRow("00") << Bytes("00") << 0;
    QTest::newRow("$0") << Bytes("$0") << 0;
    QTest::newRow("x0") << Bytes("x0") << 0;
    QTest::newRow("X0") << Bytes("X0") << 0;
    QTest::newRow("0x0") << Bytes("0x0") << 0;
    QTest::newRow("0X0") << Bytes("0X0") << 0;
    QTest::newRow("0x10") << Bytes("0x10") << 16;
    QTest::newRow("$aBc") << Bytes("$aBc") << 0xABC;
    QTest::newRow("0xFFFFFFFF is a bit pattern") << Bytes("0xFFFFFFFF") << -1;
    QTest::newRow("0x80000000") << Bytes("0x80000000") << INT_MIN;
    QTest::newRow("leading hex zeros") << Bytes("0x0000000001") << 1;
    QTest::newRow("hex too big") << Bytes("0x100000000") << def;
    QTest::newRow("hex huge") << Bytes("$FFFFFFFFFFFFFFFFFFFF") << def;
    QTest::newRow("2") << Bytes("2") << 2;
    QTest::newRow("-1") << Bytes("-1") << -1;
    QTest::newRow("+5") << Bytes("+5") << 5;
    QTest::newRow("leading spaces") << Bytes("   7") << 7;
    QTest::newRow("leading tab") << Bytes("\t7") << def;
    QTest::newRow("trailing space") << Bytes("7 ") << def;
    QTest::newRow("int max") << Bytes("2147483647") << INT_MAX;
    QTest::newRow("int min") << Bytes("-2147483648") << INT_MIN;
    QTest::newRow("above int max") << Bytes("2147483648") << def;
    QTest::newRow("below int min") << Bytes("-2147483649") << def;
    QTest::newRow("many digits") << Bytes("00000000000000000000000042") << 42;
    QTest::newRow("huge decimal") << Bytes("99999999999999999999999") << def;
    QTest::newRow("abc") << Bytes("abc") << def;
    QTest::newRow("empty") << Bytes("") << def;
    QTest::newRow("spaces only") << Bytes("   ") << def;
    QTest::newRow("sign before hex") << Bytes("-0x1") << def;
    QTest::newRow("sign before $") << Bytes("+$1") << def;
    QTest::newRow("lone 0x") << Bytes("0x") << def;
    QTest::newRow("lone $") << Bytes("$") << def;
    QTest::newRow("lone sign") << Bytes("-") << def;
    QTest::newRow("bad hex digit") << Bytes("0x1g") << def;
    QTest::newRow("exponent") << Bytes("1e3") << def;
    QTest::newRow("space after sign") << Bytes("- 1") << def;
    QTest::newRow("trailing NUL") << Bytes("0\0") << def;
}

void TstIniDatas::strToIntDef() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(IniStrToIntDef(std::string_view(text.constData(), size_t(text.size())), 12345),
             expected);
}

void TstIniDatas::load_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("chinese");
    for (const char* english : {"0", "0x0", "$0", "x0", "00", "-0", " 0 ", "\"0\"", "' 0'"})
        QTest::newRow(english) << true << Stored(english) << false;
    for (const char* chinese :
         {"1", "2", "-1", "0x10", "0xFFFFFFFF", "abc", "", "-0x1", "0x", "2147483648", "0 0"})
        QTest::newRow(chinese) << true << Stored(chinese) << true;
    QTest::newRow("no file") << false << QByteArray() << true;
    QTest::newRow("empty file") << true << QByteArray() << true;
    QTest::newRow("case and blanks")
        << true << Bytes(" [ SETTING ]\r\n\tBCHINESE = 0\r\n") << false;
    QTest::newRow("first of duplicates")
        << true << Bytes("[Setting]\nbChinese=0\nbChinese=1\n") << false;
    QTest::newRow("other section") << true << Bytes("[Other]\nbChinese=0\n") << true;
    // Cut to 2047 zeros, the value is 0; read whole it would overflow.
    QTest::newRow("value cut to 2047 bytes")
        << true << Stored(QByteArray(2047, '0') + "1") << false;
}

void TstIniDatas::load() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(bool, chinese);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (exists)
        QVERIFY(WriteBytes(dir.filePath("belvano.ini"), content));
    TIniDatas datas(dir.filePath("belvano").toStdString());
    QCOMPARE(datas.bChinese, chinese);
}

// First run creates the file, a choice survives a restart, other content
// survives a save, and a renamed program has a file of its own.
void TstIniDatas::lifecycle() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath("belvano");
    const QString ini = dir.filePath("belvano.ini");
    {
        TIniDatas datas(exe.toStdString());
        QCOMPARE(QString::fromStdString(datas.FileName), ini);
        QVERIFY(datas.bChinese);
        QVERIFY(!QFile::exists(ini)); // nothing is written while running
    }
    QCOMPARE(ReadBytes(ini), Bytes("[Setting]\nbChinese=1\n"));
    {
        TIniDatas datas(exe.toStdString());
        datas.bChinese = false;
        datas.MarkChosen();
    }
    QCOMPARE(ReadBytes(ini), Bytes("[Setting]\nbChinese=0\n"));
    {
        TIniDatas datas(exe.toStdString());
        QVERIFY(!datas.bChinese);
        datas.SetDefaults();
        QVERIFY(datas.bChinese);
        QVERIFY(datas.FileName.empty());
        QCOMPARE(QString::fromStdString(datas.GetIniFileName()), ini);
        QCOMPARE(QString::fromStdString(datas.FileName), ini);
        QVERIFY(WriteBytes(ini, Bytes("; kept\r\n[Setting]\r\nbChinese=0\r\n[More]\r\nk=v")));
        datas.Load(); // reads the file again: English after the defaults
        QVERIFY(!datas.bChinese);
        datas.bChinese = true;
        datas.MarkChosen();
        datas.Save();
        QCOMPARE(ReadBytes(ini), Bytes("; kept\r\n[Setting]\r\nbChinese=1\r\n[More]\r\nk=v"));
    }
    {
        TIniDatas renamed(dir.filePath("wavecalc.bin").toStdString());
        QCOMPARE(QString::fromStdString(renamed.FileName), dir.filePath("wavecalc.ini"));
        QVERIFY(renamed.bChinese);
        renamed.bChinese = false;
        renamed.MarkChosen();
    }
    QCOMPARE(ReadBytes(dir.filePath("wavecalc.ini")), Bytes("[Setting]\nbChinese=0\n"));
    QCOMPARE(ReadBytes(ini), Bytes("; kept\r\n[Setting]\r\nbChinese=1\r\n[More]\r\nk=v"));
}

void TstIniDatas::twoRuns_data() {
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<int>("firstChoice");   // -1: none, 0: English, 1: Chinese
    QTest::addColumn<int>("secondChoice");
    QTest::addColumn<bool>("firstExitsFirst");
    QTest::addColumn<QByteArray>("after");
    const QByteArray none;
    for (const bool firstExitsFirst : {true, false}) {
        const char* order = firstExitsFirst ? ", chooser exits first" : ", chooser exits last";
        QTest::addRow("English chosen, other untouched%s", order)
            << none << 0 << -1 << firstExitsFirst << Stored("0");
        QTest::addRow("Chinese chosen over English, other untouched%s", order)
            << Stored("0") << 1 << -1 << firstExitsFirst << Stored("1");
        QTest::addRow("choice in force chosen again, other chose English%s", order)
            << Stored("1") << 1 << 0 << firstExitsFirst
            << (firstExitsFirst ? Stored("0") : Stored("1"));
    }
    QTest::newRow("both untouched keep English") << Stored("0") << -1 << -1 << true << Stored("0");
    QTest::newRow("both untouched, key absent") << Bytes("[Other]\nk=v\n") << -1 << -1 << true
                                                << Bytes("[Other]\nk=v\n[Setting]\nbChinese=1\n");
    QTest::newRow("both untouched, value unreadable")
        << Stored(" junk ") << -1 << -1 << false << Stored(" 1 ");
}

// Two copies of the program on one settings file, each choosing a language
// or not: whichever exits last, a choice made in either survives unless the
// other made one too and exited after it.
void TstIniDatas::twoRuns() {
    QFETCH(QByteArray, before);
    QFETCH(int, firstChoice);
    QFETCH(int, secondChoice);
    QFETCH(bool, firstExitsFirst);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("belvano.ini");
    if (!before.isNull())
        QVERIFY(WriteBytes(ini, before));
    const std::string exe = dir.filePath("belvano").toStdString();
    std::optional<TIniDatas> first(std::in_place, exe);
    std::optional<TIniDatas> second(std::in_place, exe);
    for (const auto& [datas, choice] : {std::pair{&first, firstChoice}, {&second, secondChoice}}) {
        if (choice >= 0) {
            (*datas)->bChinese = choice == 1;
            (*datas)->MarkChosen();
        }
    }
    (firstExitsFirst ? first : second).reset();
    (firstExitsFirst ? second : first).reset();
    QCOMPARE(ReadBytes(ini), after);
}

void TstIniDatas::defaultConstructorUsesExecutable() {
    std::string written;
    bool existed = false;
    {
        TIniDatas datas;
        written = datas.FileName;
        existed = QFileInfo::exists(QString::fromStdString(written));
        // Beside the test program, or in the per-user folder when the build
        // folder is not writable: named after the program either way.
        QVERIFY2(written.ends_with("/tst_inidatas.ini"), written.c_str());
        const std::string beside = ChangeFileExt(ExecutablePath(), ".ini");
        QVERIFY(written == beside || written.find("/belvano/") != std::string::npos);
    }
    QVERIFY(QFileInfo::exists(QString::fromStdString(written)));
    if (!existed)
        QFile::remove(QString::fromStdString(written));
}

void TstIniDatas::saveFailure_data() {
    QTest::addColumn<QByteArray>("program"); // inside the test's folder
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("folder in the way") << Bytes("belvano") << Bytes("belvano.ini");
    // No file has such a name; the message must still name it whole.
    QTest::newRow("NUL in the name") << Bytes("bel\0vano") << Bytes("bel\0vano.ini");
}

void TstIniDatas::saveFailure() {
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, settings);
    ReportCollector reports;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("belvano.ini")); // a folder in the way
    const std::string folder = dir.path().toStdString() + "/";
    const std::string exe = folder + View(program);
    const std::string expected = "Unable to write to " + folder + View(settings);
    {
        TIniDatas datas(exe);
        QVERIFY(datas.bChinese);
        std::string message = "<no error>";
        try {
            datas.Save();
        } catch (const AppError& e) {
            message = e.Message();
        }
        QCOMPARE(message, expected);
        QVERIFY(g_reported.empty());
    } // the destructor must not throw; its failure goes to the reporter
    QCOMPARE(g_reported, std::vector<std::string>{expected});
    QCOMPARE(Entries(dir.path()), QStringList{"belvano.ini"});
    QVERIFY(QFileInfo(dir.filePath("belvano.ini")).isDir());

    // Without a reporter of its own the program gets the message on stderr.
    TIniDatas::SetSaveFailureReporter(nullptr);
    QTemporaryFile captured;
    QVERIFY(captured.open());
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    QVERIFY(savedStderr >= 0);
    dup2(captured.handle(), STDERR_FILENO);
    { TIniDatas datas(exe); }
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    QCOMPARE(ReadBytes(captured.fileName()), QByteArray::fromStdString(expected + "\n"));
}

void TstIniDatas::hostileFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("random bytes") << "random" << true;
    QTest::newRow("NUL bytes") << "nuls" << true;
    QTest::newRow("10 MB, setting at the end") << "10mb" << false;
    QTest::newRow("100 KB line") << "long line" << true;
    QTest::newRow("100 KB value of zeros") << "long zeros" << false;
    QTest::newRow("symlink to /dev/zero") << "dev zero" << true;
    QTest::newRow("symlink to a file") << "symlink" << false;
    QTest::newRow("symlink loop") << "loop" << true;
    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("fifo without writer") << "fifo" << true;
}

// Whatever sits at the settings path, reading ends quickly with a sane answer
// and the save at exit neither hangs nor escapes.
void TstIniDatas::hostileFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, chinese);
    ReportCollector reports;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath("belvano.ini");
    const QByteArray path = QFile::encodeName(ini);
    if (kind == "random") {
        QByteArray bytes(1 << 20, '\0');
        QRandomGenerator random(7);
        for (char& c : bytes)
            c = char(random.bounded(256));
        QVERIFY(WriteBytes(ini, bytes));
    } else if (kind == "nuls") {
        QVERIFY(WriteBytes(ini, QByteArray(100000, '\0') + Bytes("[Setting]\0\nbChinese\0=0\n")));
    } else if (kind == "10mb") {
        QByteArray bytes;
        bytes.reserve(10 << 20);
        while (bytes.size() < (10 << 20))
            bytes += "[Other] junk\nbChinese\n;;;;;;;;;;\n\n x = [y] \r\n";
        QVERIFY(WriteBytes(ini, bytes + "[Setting]\nbChinese=0\n"));
    } else if (kind == "long line") {
        QVERIFY(WriteBytes(ini, "[Setting]\n" + QByteArray(100000, 'b') + "=0\nbChinese=x\n"));
    } else if (kind == "long zeros") {
        QVERIFY(WriteBytes(ini, Stored(QByteArray(100000, '0') + "1")));
    } else if (kind == "dev zero") {
        QVERIFY(symlink("/dev/zero", path.constData()) == 0);
    } else if (kind == "symlink") {
        QVERIFY(WriteBytes(dir.filePath("target"), Stored("0")));
        QVERIFY(symlink("target", path.constData()) == 0);
    } else if (kind == "loop") {
        QVERIFY(symlink("belvano.ini", path.constData()) == 0);
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("belvano.ini"));
    } else if (kind == "fifo") {
        QVERIFY(mkfifo(path.constData(), 0600) == 0);
    }

    QElapsedTimer timer;
    timer.start();
    {
        TIniDatas datas(dir.filePath("belvano").toStdString());
        QCOMPARE(datas.bChinese, chinese);
    }
    // Linear work on these sizes takes milliseconds; a quadratic scan of the
    // 10 MB file or the long line would not finish in time.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    const bool refusable =
        kind == "dev zero" || kind == "loop" || kind == "folder" || kind == "fifo";
    QCOMPARE(g_reported.size(), refusable ? size_t(1) : size_t(0));
}

void TstIniDatas::placement_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("userStore");
    QTest::addColumn<QString>("xdg"); // null: unset
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("userFileExists");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("write");
    const QString exe = "/opt/tools/belvano";
    const QString beside = "/opt/tools/belvano.ini";
    const QString none;
    QTest::newRow("beside the program") << exe << false << "/cfg"
                                        << "/home/u" << true << beside << beside;
    QTest::newRow("installed, first run")
        << exe << true << "/cfg"
        << "/home/u" << false << beside << "/cfg/belvano/belvano.ini";
    QTest::newRow("installed, per-user file exists")
        << exe << true << "/cfg"
        << "/home/u" << true << "/cfg/belvano/belvano.ini"
        << "/cfg/belvano/belvano.ini";
    QTest::newRow("XDG unset") << exe << true << none << "/home/u" << true
                               << "/home/u/.config/belvano/belvano.ini"
                               << "/home/u/.config/belvano/belvano.ini";
    QTest::newRow("XDG empty") << exe << true << ""
                               << "/home/u" << false << beside
                               << "/home/u/.config/belvano/belvano.ini";
    QTest::newRow("XDG relative is ignored")
        << exe << true << "cfg"
        << "/home/u/" << false << beside << "/home/u/.config/belvano/belvano.ini";
    QTest::newRow("trailing slashes")
        << exe << true << "/cfg//" << none << false << beside << "/cfg/belvano/belvano.ini";
    QTest::newRow("nowhere else to go") << exe << true << none << none << false << beside << beside;
    QTest::newRow("renamed program")
        << "/usr/bin/wave.calc" << true << none << "/home/u" << false << "/usr/bin/wave.ini"
        << "/home/u/.config/belvano/wave.ini";
    QTest::newRow("executable unknown") << "" << true << "/cfg"
                                        << "/home/u" << false << ""
                                        << "";
}

void TstIniDatas::placement() {
    QFETCH(QString, exe);
    QFETCH(bool, userStore);
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(bool, userFileExists);
    QFETCH(QString, read);
    QFETCH(QString, write);
    IniPlacementFacts facts;
    facts.exePath = exe.toStdString();
    facts.userStore = userStore;
    if (!xdg.isNull())
        facts.xdgConfigHome = xdg.toStdString();
    if (!home.isNull())
        facts.home = home.toStdString();
    facts.userFileExists = userFileExists;
    const IniLocation location = ChooseIniLocation(facts);
    QCOMPARE(QString::fromStdString(location.readPath), read);
    QCOMPARE(QString::fromStdString(location.writePath), write);
}

// A program in a folder the user cannot write first takes the file beside
// it, then keeps its own in the per-user folder, made private to the user.
void TstIniDatas::perUserStore() {
    SETTINGS_RUN_AS_UNPRIVILEGED_USER();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath("app");
    QVERIFY(QDir(dir.path()).mkdir("app"));
    const QByteArray shipped = Stored("0");
    QVERIFY(WriteBytes(app + "/belvano.ini", shipped));
    QVERIFY(chmod(QFile::encodeName(app).constData(), 0555) == 0);
    const QString config = dir.filePath("config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString user = config + "/belvano/belvano.ini";
    const std::string exe = (app + "/belvano").toStdString();

    { TIniDatas untouched(exe); }
    const QByteArray savedUntouched = ReadBytes(user); // the administrator's default
    {
        TIniDatas datas(exe);
        QCOMPARE(QString::fromStdString(datas.FileName), user);
        QVERIFY(!datas.bChinese);
        datas.bChinese = true;
        datas.MarkChosen();
    }
    const QByteArray saved = ReadBytes(user);
    const mode_t configMode = ModeOf(config);
    const mode_t folderMode = ModeOf(config + "/belvano");
    bool chineseAfterRestart = false;
    {
        TIniDatas datas(exe);
        chineseAfterRestart = datas.bChinese; // now from the per-user file
        datas.bChinese = false;
        datas.MarkChosen();
    }
    const QByteArray savedAgain = ReadBytes(user);
    QVERIFY(chmod(QFile::encodeName(app).constData(), 0755) == 0);

    QCOMPARE(savedUntouched, Bytes("[Setting]\nbChinese=0\n"));
    QCOMPARE(saved, Bytes("[Setting]\nbChinese=1\n"));
    QCOMPARE(configMode, mode_t(0700));
    QCOMPARE(folderMode, mode_t(0700));
    QVERIFY(chineseAfterRestart);
    QCOMPARE(savedAgain, Bytes("[Setting]\nbChinese=0\n"));
    QCOMPARE(ReadBytes(app + "/belvano.ini"), shipped);
    QCOMPARE(Entries(app), QStringList{"belvano.ini"});
}

void TstIniDatas::userStoreRule_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("installFolder");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("userStore");
    QTest::newRow("own copy") << "/home/u/bin"
                              << "/usr/bin" << true << false;
    QTest::newRow("installed, writable (root)") << "/usr/bin"
                                                << "/usr/bin" << true << true;
    QTest::newRow("installed, not writable") << "/usr/bin"
                                             << "/usr/bin" << false << true;
    QTest::newRow("elsewhere, not writable") << "/opt/belvano"
                                             << "/usr/bin" << false << true;
    QTest::newRow("install folder unknown") << "/usr/bin"
                                            << "" << true << false;
    QTest::newRow("install folder unknown, not writable") << "/usr/bin"
                                                          << "" << false << true;
    QTest::newRow("trailing separator") << "/usr/bin/"
                                        << "/usr/bin" << true << true;
    QTest::newRow("repeated separators and dots") << "//usr/./bin"
                                                  << "/usr/bin//" << true << true;
    QTest::newRow("longer name") << "/usr/bin2"
                                 << "/usr/bin" << true << false;
    QTest::newRow("subfolder") << "/usr/bin/tools"
                               << "/usr/bin" << true << false;
    QTest::newRow("parent") << "/usr"
                            << "/usr/bin" << true << false;
    QTest::newRow("case counts") << "/usr/Bin"
                                 << "/usr/bin" << true << false;
    QTest::newRow("root folder") << "/"
                                 << "/" << true << true;
    QTest::newRow("relative is not absolute") << "usr/bin"
                                              << "/usr/bin" << true << false;
}

void TstIniDatas::userStoreRule() {
    QFETCH(QString, folder);
    QFETCH(QString, installFolder);
    QFETCH(bool, writable);
    QFETCH(bool, userStore);
    ProgramFolderFacts facts;
    facts.folder = folder.toStdString();
    facts.installFolder = installFolder.toStdString();
    facts.writable = writable;
    QCOMPARE(UseUserStore(facts), userStore);
}

// The program in the folder the build installs to, there or through a linked
// folder, keeps its settings in the user's store even when it could write
// beside itself (as root can), and never creates a file in that folder; a
// copy in a folder of the user's own keeps them beside itself.
void TstIniDatas::installedProgram() {
    const QString installFolder = QString::fromStdString(ConfiguredInstallFolder());
    QVERIFY(!installFolder.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath("config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString link = dir.filePath("linked");
    QVERIFY(QFile::link(installFolder, link));
    const QString user = config + "/belvano/belvano.ini";
    const QString beside = installFolder + "/belvano.ini";
    const bool existed = QFileInfo::exists(beside);
    // Should the rule fail, the system folder is left as it was found.
    const auto cleanup = qScopeGuard([&] {
        if (!existed)
            QFile::remove(beside);
    });
    struct Case {
        QString exe, expected;
    };
    const Case cases[] = {{installFolder + "/belvano", user},
                          {link + "/belvano", user},
                          {dir.filePath("belvano"), dir.filePath("belvano.ini")}};
    QStringList chosen;
    for (const Case& c : cases) {
        TIniDatas datas(c.exe.toStdString());
        chosen << QString::fromStdString(datas.FileName);
    }
    QCOMPARE(chosen, (QStringList{cases[0].expected, cases[1].expected, cases[2].expected}));
    QCOMPARE(QFileInfo::exists(beside), existed);
    QCOMPARE(ReadBytes(user), Stored("1"));
}

QTEST_GUILESS_MAIN(TstIniDatas)
#include "tst_inidatas.moc"
