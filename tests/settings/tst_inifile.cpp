// INI reading and editing on texts, and saving to disk.

#include "base/errors.h"
#include "settings/exepath.h"
#include "settings/inifile.h"
#include "tests/settings/settings_testutil.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using settings_test::Bytes;
using settings_test::Entries;
using settings_test::ReadBytes;
using settings_test::View;
using settings_test::WriteBytes;

namespace {

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The message of the AppError the save throws, or a note that it did not.
QString SaveError(const QString& path, std::string_view value = "0") {
    try {
        WriteIniString(path.toStdString(), "Setting", "bChinese", value);
    } catch (const AppError& e) {
        return QString::fromStdString(e.Message());
    }
    return "<no error>";
}

// A file in UTF-16 with its byte order mark, in the given byte order.
QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? Bytes("\xFE\xFF") : Bytes("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Temporary files made through the C library, and how many of them a child
// process started at that moment would have inherited.
std::atomic<int> g_tempsMade{0};
std::atomic<int> g_tempsInheritable{0};

int Counted(int fd) {
    if (fd >= 0) {
        ++g_tempsMade;
        if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
            ++g_tempsInheritable;
    }
    return fd;
}

} // namespace

// The save's temporary file is watched from its creation on.
extern "C" int mkstemp(char* pattern) {
    using Real = int (*)(char*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkstemp"));
    return Counted(real(pattern));
}

extern "C" int mkostemp(char* pattern, int flags) {
    using Real = int (*)(char*, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkostemp"));
    return Counted(real(pattern, flags));
}

class TstIniFile : public QObject {
    Q_OBJECT

private slots:
    void changeFileExt_data();
    void changeFileExt();
    void executablePath();
    void executablePathAnyLength_data();
    void executablePathAnyLength();
    void findValue_data();
    void findValue();
    void setValue_data();
    void setValue();
    void setValueRejectsWhatCannotBeStored();
    void setValueTouchesNothingElse();
    void utf16File_data();
    void utf16File();
    void saveCreatesFile();
    void saveReplacesAtomicallyKeepingMode();
    void saveFollowsSymlink();
    void saveThroughAnotherUsersLink_data();
    void saveThroughAnotherUsersLink();
    void saveFailures_data();
    void saveFailures();
    void saveFailsOnWriteError();
    void saveRefusesFileTheUserMayNotWrite();
    void saveFailsInUnwritableFolder();
};

void TstIniFile::changeFileExt_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/opt/tools/belvano"
                                  << ".ini"
                                  << "/opt/tools/belvano.ini";
    QTest::newRow("dot in folder") << "/opt/my.tools/belvano"
                                   << ".ini"
                                   << "/opt/my.tools/belvano.ini";
    QTest::newRow("last dot only") << "/opt/a.b.exe"
                                   << ".ini"
                                   << "/opt/a.b.ini";
    QTest::newRow("help file") << "/opt/tools/belvano"
                               << ".chm"
                               << "/opt/tools/belvano.chm";
    QTest::newRow("bare name") << "a.b.exe"
                               << ".ini"
                               << "a.b.ini";
    QTest::newRow("trailing dot") << "/opt/belvano."
                                  << ".ini"
                                  << "/opt/belvano.ini";
    QTest::newRow("dot file") << "/opt/.belvano"
                              << ".ini"
                              << "/opt/.ini";
    QTest::newRow("utf-8 name") << "/opt/波动.计算器/程序"
                                << ".ini"
                                << "/opt/波动.计算器/程序.ini";
}

void TstIniFile::changeFileExt() {
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(ChangeFileExt(path.toStdString(), ext.toStdString())),
             expected);
}

void TstIniFile::executablePath() {
    QCOMPARE(QString::fromStdString(ExecutablePath()),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void TstIniFile::executablePathAnyLength_data() {
    QTest::addColumn<int>("length");      // the least length of the copy's path
    QTest::addColumn<QByteArray>("name"); // of each folder level, made unique
    const QByteArray plain(200, 'd');
    QTest::newRow("short") << 0 << plain;
    QTest::newRow("5,000 bytes") << 5000 << plain;
    QTest::newRow("5,000 bytes, line breaks and blanks") << 5000 << "a\nb " + plain;
}

// A copy of a program run from a folder of any depth reads its full path, even
// one longer than the system's path limit.
void TstIniFile::executablePathAnyLength() {
    QFETCH(int, length);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::string expected = QFileInfo(dir.path()).canonicalFilePath().toStdString();
    // Each level is reached through its parent's descriptor: past the limit,
    // no system call takes the whole path.
    std::vector<int> folders{
        open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    std::vector<std::string> names;
    const auto cleanup = qScopeGuard([&] {
        unlinkat(folders.back(), "exepath_probe", 0);
        for (size_t i = names.size(); i-- > 0;)
            unlinkat(folders[i], names[i].c_str(), AT_REMOVEDIR);
        for (const int fd : folders)
            close(fd);
    });
    QVERIFY(folders.back() >= 0);
    while (expected.size() < size_t(length)) {
        names.push_back(name.toStdString() + std::to_string(names.size()));
        QVERIFY(mkdirat(folders.back(), names.back().c_str(), 0700) == 0);
        folders.push_back(
            openat(folders.back(), names.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(folders.back() >= 0);
        expected += "/" + names.back();
    }
    expected += "/exepath_probe";

    QFile probe(QStringLiteral(EXEPATH_PROBE));
    QVERIFY(probe.open(QIODevice::ReadOnly));
    const QByteArray program = probe.readAll();
    const int copy =
        openat(folders.back(), "exepath_probe", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    QVERIFY(copy >= 0);
    const bool copied = write(copy, program.constData(), size_t(program.size())) == program.size();
    QVERIFY(close(copy) == 0 && copied);

    int out[2];
    QVERIFY(pipe2(out, O_CLOEXEC) == 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (fchdir(folders.back()) == 0)
            execl("./exepath_probe", "exepath_probe", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    QByteArray printed;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        printed.append(buffer, n);
    }
    close(out[0]);
    int status = 0;
    QVERIFY(child > 0 && waitpid(child, &status, 0) == child);
    QCOMPARE(printed.size(), qsizetype(expected.size()));
    QCOMPARE(printed, QByteArray::fromStdString(expected));
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void TstIniFile::findValue_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << Bytes("[Setting]\nbChinese=0\n") << Bytes("0");
    QTest::newRow("blanks around names and value")
        << Bytes(" \t[ Setting\t]\n \tbChinese \t=\t 0 \t\n") << Bytes("0");
    QTest::newRow("inner blanks kept")
        << Bytes("[Setting]\nbChinese= a \t b \n") << Bytes("a \t b");
    QTest::newRow("names ignore case") << Bytes("[sETTING]\nBCHINESE=0\n") << Bytes("0");
    QTest::newRow("first key wins") << Bytes("[Setting]\nbChinese=0\nbchinese=1\n") << Bytes("0");
    QTest::newRow("first key wins, even without =")
        << Bytes("[Setting]\nbChinese\nbChinese=0\n") << Bytes("");
    QTest::newRow("first section wins")
        << Bytes("[Setting]\nx=1\n[setting]\nbChinese=0\n") << Bytes("");
    QTest::newRow("key of another section")
        << Bytes("[Other]\nbChinese=0\n[Setting]\nx=1\n") << Bytes("");
    QTest::newRow("key before any section") << Bytes("bChinese=0\n[Setting]\n") << Bytes("");
    QTest::newRow("missing section") << Bytes("[Settings]\nbChinese=0\n") << Bytes("");
    QTest::newRow("key name must match whole") << Bytes("[Setting]\nbChinese2=0\n") << Bytes("");
    QTest::newRow("comment is not a key")
        << Bytes("[Setting]\n;bChinese=0\n ; x\nbChinese=2\n") << Bytes("2");
    QTest::newRow("crlf") << Bytes("[Setting]\r\nbChinese=0\r\n") << Bytes("0");
    QTest::newRow("no final newline") << Bytes("[Setting]\nbChinese=0") << Bytes("0");
    QTest::newRow("lone CR ends the text") << Bytes("[Setting]\nbChinese=0\r") << Bytes("0");
    QTest::newRow("lone CR ends a line") << Bytes("[Setting]\rbChinese=0\rx=1") << Bytes("0");
    QTest::newRow("lone CR after the value") << Bytes("[Setting]\nbChinese=0\rx=1\n") << Bytes("0");
    QTest::newRow("[ without ] is no section header")
        << Bytes("[Setting]\n[Other\nbChinese=0\n") << Bytes("0");
    QTest::newRow("[ without ] is a key line")
        << Bytes("[Setting]\n [bChinese=0\nbChinese=1\n") << Bytes("1");
    QTest::newRow("section name runs to the last ]")
        << Bytes("[Setting]]\nbChinese=0\n") << Bytes("");
    QTest::newRow("section name runs to the last ], text between")
        << Bytes("[Setting] ;x]\nbChinese=0\n[Setting]x]\nbChinese=1\n") << Bytes("");
    QTest::newRow("empty value") << Bytes("[Setting]\nbChinese=\nx=1\n") << Bytes("");
    QTest::newRow("value with =") << Bytes("[Setting]\nbChinese==0=\n") << Bytes("=0=");
    QTest::newRow("double quotes dropped")
        << Bytes("[Setting]\nbChinese= \"0 \" \n") << Bytes("0 ");
    QTest::newRow("single quotes dropped") << Bytes("[Setting]\nbChinese='0'\n") << Bytes("0");
    QTest::newRow("unpaired quote kept") << Bytes("[Setting]\nbChinese=\"0'\n") << Bytes("\"0'");
    QTest::newRow("text after section header") << Bytes("[Setting] ;x\nbChinese=0\n") << Bytes("0");
    QTest::newRow("byte order mark") << Bytes("\xEF\xBB\xBF[Setting]\nbChinese=0\n") << Bytes("0");
    QTest::newRow("NUL is an ordinary byte")
        << Bytes("[Other]\0\nbChinese=1\n[Setting]\nbChinese=0\0x\n") << Bytes("0\0x");
    QTest::newRow("NUL in a name does not match")
        << Bytes("[Set\0ting]\nbChinese=0\n") << Bytes("");
    QTest::newRow("empty text") << Bytes("") << Bytes("");

    const QByteArray longValue(3000, '7');
    QTest::newRow("value cut to 2047 bytes") << "[Setting]\nbChinese=" + longValue + "\n"
                                             << QByteArray(2047, '7');
    QTest::newRow("value of 2047 bytes whole")
        << "[Setting]\nbChinese=" + longValue.left(2047) << QByteArray(2047, '7');
}

void TstIniFile::findValue() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(FindIniValue(View(content), "Setting", "bChinese")),
             expected);
}

void TstIniFile::setValue_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("from nothing") << Bytes("") << Bytes("1") << Bytes("[Setting]\nbChinese=1\n");
    QTest::newRow("replace, neighbours untouched")
        << Bytes("; top\n[Other]\nbChinese=7\n\n[Setting]\n; c\nx=1\nbChinese=1\ny=2\n[Z]\n")
        << Bytes("0")
        << Bytes("; top\n[Other]\nbChinese=7\n\n[Setting]\n; c\nx=1\nbChinese=0\ny=2\n[Z]\n");
    QTest::newRow("replace keeps blanks and case")
        << Bytes("[setting]\n BCHINESE \t=  1  \n") << Bytes("0")
        << Bytes("[setting]\n BCHINESE \t=  0  \n");
    QTest::newRow("replace quoted")
        << Bytes("[Setting]\nbChinese=\"1\"\n") << Bytes("0") << Bytes("[Setting]\nbChinese=0\n");
    QTest::newRow("replace empty")
        << Bytes("[Setting]\nbChinese=\n") << Bytes("0") << Bytes("[Setting]\nbChinese=0\n");
    QTest::newRow("key without =")
        << Bytes("[Setting]\nbChinese\n") << Bytes("0") << Bytes("[Setting]\nbChinese=0\n");
    QTest::newRow("replace in first section only")
        << Bytes("[Setting]\nbChinese=1\n[Setting]\nbChinese=1\n") << Bytes("0")
        << Bytes("[Setting]\nbChinese=0\n[Setting]\nbChinese=1\n");
    QTest::newRow("add after last key line")
        << Bytes("[Setting]\nx=1\n\n; note\n[Other]\na=b\n") << Bytes("0")
        << Bytes("[Setting]\nx=1\nbChinese=0\n\n; note\n[Other]\na=b\n");
    QTest::newRow("add to empty section") << Bytes("[Setting]\n; c\n[Other]\n") << Bytes("0")
                                          << Bytes("[Setting]\nbChinese=0\n; c\n[Other]\n");
    QTest::newRow("add to first of two sections")
        << Bytes("[Setting]\nx=1\n[Setting]\nbChinese=1\n") << Bytes("0")
        << Bytes("[Setting]\nx=1\nbChinese=0\n[Setting]\nbChinese=1\n");
    QTest::newRow("add section at end") << Bytes("[Other]\na=b\n\n") << Bytes("0")
                                        << Bytes("[Other]\na=b\n\n[Setting]\nbChinese=0\n");
    QTest::newRow("crlf, replace") << Bytes("[Setting]\r\nbChinese=1\r\n") << Bytes("0")
                                   << Bytes("[Setting]\r\nbChinese=0\r\n");
    QTest::newRow("crlf, add key") << Bytes("[Setting]\r\nx=1\r\n[O]\r\n") << Bytes("0")
                                   << Bytes("[Setting]\r\nx=1\r\nbChinese=0\r\n[O]\r\n");
    QTest::newRow("crlf, add section") << Bytes("[Other]\r\na=b\r\n") << Bytes("0")
                                       << Bytes("[Other]\r\na=b\r\n[Setting]\r\nbChinese=0\r\n");
    QTest::newRow("no final newline, replace")
        << Bytes("[Setting]\nbChinese=1") << Bytes("0") << Bytes("[Setting]\nbChinese=0");
    QTest::newRow("no final newline, add key")
        << Bytes("[Setting]\nx=1") << Bytes("0") << Bytes("[Setting]\nx=1\nbChinese=0");
    QTest::newRow("no final newline, add key, crlf")
        << Bytes("[Setting]\r\nx=1") << Bytes("0") << Bytes("[Setting]\r\nx=1\r\nbChinese=0");
    QTest::newRow("lone CR ends the text, add key")
        << Bytes("[Setting]\r\nx=1\r") << Bytes("0") << Bytes("[Setting]\r\nx=1\r\nbChinese=0");
    QTest::newRow("lone CR, replace") << Bytes("[Setting]\rbChinese=1\rx=2\r") << Bytes("0")
                                      << Bytes("[Setting]\rbChinese=0\rx=2\r");
    QTest::newRow("lone CR, add key") << Bytes("[Setting]\rx=1\r[O]\r") << Bytes("0")
                                      << Bytes("[Setting]\rx=1\rbChinese=0\n[O]\r");
    QTest::newRow("lone CR, add section")
        << Bytes("[O]\ra=b\r") << Bytes("0") << Bytes("[O]\ra=b\r\n[Setting]\nbChinese=0");
    QTest::newRow("[ without ] stays in the section")
        << Bytes("[Setting]\n[x\n[O]\n") << Bytes("0") << Bytes("[Setting]\n[x\nbChinese=0\n[O]\n");
    QTest::newRow("section name to the last ], add section")
        << Bytes("[Setting]]\nbChinese=1\n") << Bytes("0")
        << Bytes("[Setting]]\nbChinese=1\n[Setting]\nbChinese=0\n");
    QTest::newRow("no final newline, header only")
        << Bytes("[Setting]") << Bytes("0") << Bytes("[Setting]\nbChinese=0");
    QTest::newRow("no final newline, add section")
        << Bytes("[Other]\na=b") << Bytes("0") << Bytes("[Other]\na=b\n[Setting]\nbChinese=0");
    QTest::newRow("byte order mark kept")
        << Bytes("\xEF\xBB\xBF[Setting]\nbChinese=1\n") << Bytes("0")
        << Bytes("\xEF\xBB\xBF[Setting]\nbChinese=0\n");
    QTest::newRow("byte order mark only")
        << Bytes("\xEF\xBB\xBF") << Bytes("1") << Bytes("\xEF\xBB\xBF[Setting]\nbChinese=1\n");
    QTest::newRow("NUL bytes kept") << Bytes("[O]\na=\0\n[Setting]\nbChinese=1\n") << Bytes("0")
                                    << Bytes("[O]\na=\0\n[Setting]\nbChinese=0\n");
}

void TstIniFile::setValue() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    const std::string edited = SetIniValue(View(before), "Setting", "bChinese", View(value));
    QCOMPARE(QByteArray::fromStdString(edited), after);
    QCOMPARE(QByteArray::fromStdString(FindIniValue(edited, "Setting", "bChinese")), value);
}

void TstIniFile::setValueRejectsWhatCannotBeStored() {
    struct Case {
        std::string_view section, key, value;
    };
    const Case cases[] = {{"", "k", "v"},    {"a]b", "k", "v"}, {"a\nb", "k", "v"},
                          {"S", "", "v"},    {"S", "a=b", "v"}, {"S", ";k", "v"},
                          {"S", "[k", "v"},  {"S", "k\r", "v"}, {"S", "k", "a\nb"},
                          {"S", "k", "a\rb"}};
    for (const Case& c : cases) {
        bool threw = false;
        try {
            SetIniValue("[S]\nk=1\n", c.section, c.key, c.value);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        QVERIFY2(
            threw,
            std::string(c.section).append("/").append(c.key).append("/").append(c.value).c_str());
    }
}

// Random texts built from the pieces that matter to the parser: the edit must
// make the value readable and leave every other key, and every byte outside
// the one changed span, as it was.
void TstIniFile::setValueTouchesNothingElse() {
    static const char* const pieces[] = {
        "[Setting]", "[setting ]", "[Other]", "[",  "]", "bChinese", "BCHINESE", "other", "=",
        "0",         "1",          " ",       "\t", ";", "\"",       "\r\n",     "\n",    "\r"};
    QRandomGenerator random(20230611);
    for (int round = 0; round < 5000; ++round) {
        std::string before;
        const int count = random.bounded(0, 24);
        for (int i = 0; i < count; ++i) {
            const int piece = random.bounded(int(std::size(pieces)) + 1);
            if (piece == int(std::size(pieces)))
                before += '\0';
            else
                before += pieces[piece];
        }
        const std::string value = random.bounded(2) ? "0" : "yes";
        const std::string after = SetIniValue(before, "Setting", "bChinese", value);
        const QByteArray shown = QByteArray::fromStdString(before).toPercentEncoding();

        QVERIFY2(FindIniValue(after, "Setting", "bChinese") == value, shown.constData());
        for (const char* key : {"other", "bchinese"}) {
            for (const char* section : {"Other", "Setting"}) {
                if (std::string_view(key) == "bchinese" && std::string_view(section) == "Setting")
                    continue;
                QVERIFY2(FindIniValue(after, section, key) == FindIniValue(before, section, key),
                         shown.constData());
            }
        }
        // Outside one span no longer than the old value (quotes included),
        // the old bytes are all still there.
        size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        const size_t removed = before.size() - prefix - suffix;
        QVERIFY2(removed <= FindIniValue(before, "Setting", "bChinese").size() + 2,
                 shown.constData());
    }
}

void TstIniFile::utf16File_data() {
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QByteArray>("tail"); // raw bytes after the text
    QTest::addColumn<QString>("after");
    const QString lone = QString(QChar(0xD800)) + " " + QChar(0xDC00); // no characters
    for (const bool big : {false, true}) {
        const char* order = big ? "BE" : "LE";
        QTest::addRow("%s, replace", order)
            << big << "; 波动\r\n[Setting]\r\nbChinese=1\r\n[B]\r\nk=😀\r\n"
            << QByteArray() << "; 波动\r\n[Setting]\r\nbChinese=0\r\n[B]\r\nk=😀\r\n";
        QTest::addRow("%s, add key", order)
            << big << "[Setting]\r\nnote=中文\r\n"
            << QByteArray() << "[Setting]\r\nnote=中文\r\nbChinese=0\r\n";
        QTest::addRow("%s, add section, no final newline", order)
            << big << "[Other]\na=b" << QByteArray() << "[Other]\na=b\n[Setting]\nbChinese=0";
        QTest::addRow("%s, mark only", order)
            << big << "" << QByteArray() << "[Setting]\nbChinese=0\n";
        QTest::addRow("%s, lone surrogates and NUL kept", order)
            << big << "[O]\nx=" + lone + QChar(0) + "\n[Setting]\nbChinese=1\n"
            << QByteArray() << "[O]\nx=" + lone + QChar(0) + "\n[Setting]\nbChinese=0\n";
        QTest::addRow("%s, odd last byte kept", order)
            << big << "[Setting]\nbChinese=1\n"
            << Bytes("\x41") << "[Setting]\nbChinese=0\n";
    }
}

// Read and edited in its own encoding, every other byte kept.
void TstIniFile::utf16File() {
    QFETCH(bool, bigEndian);
    QFETCH(QString, before);
    QFETCH(QByteArray, tail);
    QFETCH(QString, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("belvano.ini");
    QVERIFY(WriteBytes(path, Utf16(before, bigEndian) + tail));
    const std::string oldValue = before.contains("bChinese=1") ? "1" : "";
    QCOMPARE(ReadIniString(path.toStdString(), "Setting", "bChinese"), oldValue);

    WriteIniString(path.toStdString(), "Setting", "bChinese", "0");
    QCOMPARE(ReadBytes(path).toHex(' '), (Utf16(after, bigEndian) + tail).toHex(' '));
    QCOMPARE(ReadIniString(path.toStdString(), "Setting", "bChinese"), std::string("0"));
}

void TstIniFile::saveCreatesFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("belvano.ini");
    WriteIniString(path.toStdString(), "Setting", "bChinese", "1");
    QCOMPARE(ReadBytes(path), Bytes("[Setting]\nbChinese=1\n"));
    const mode_t mask = umask(022);
    umask(mask);
    QCOMPARE(ModeOf(path), mode_t(0666 & ~mask));
    QCOMPARE(Entries(dir.path()), QStringList{"belvano.ini"});
}

void TstIniFile::saveReplacesAtomicallyKeepingMode() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("belvano.ini");
    QVERIFY(WriteBytes(path, Bytes("; mine\r\n[Other]\r\nk=v\r\n[Setting]\r\nbChinese=1\r\n")));
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0640) == 0);
    struct stat before {};
    QVERIFY(stat(QFile::encodeName(path).constData(), &before) == 0);

    g_tempsMade = 0;
    g_tempsInheritable = 0;
    WriteIniString(path.toStdString(), "Setting", "bChinese", "0");
    // Close-on-exec from the start: another thread's child cannot inherit it.
    QCOMPARE(g_tempsMade.load(), 1);
    QCOMPARE(g_tempsInheritable.load(), 0);

    QCOMPARE(ReadBytes(path), Bytes("; mine\r\n[Other]\r\nk=v\r\n[Setting]\r\nbChinese=0\r\n"));
    QCOMPARE(ModeOf(path), mode_t(0640));
    struct stat after {};
    QVERIFY(stat(QFile::encodeName(path).constData(), &after) == 0);
    QVERIFY2(after.st_ino != before.st_ino, "the file must be replaced, not rewritten in place");
    QCOMPARE(Entries(dir.path()), QStringList{"belvano.ini"});
}

void TstIniFile::saveFollowsSymlink() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/settings.ini");
    const QString link = dir.filePath("belvano.ini");
    QVERIFY(WriteBytes(target, Bytes("[Setting]\nbChinese=1\n")));
    QVERIFY(chmod(QFile::encodeName(target).constData(), 0604) == 0);
    QVERIFY(QFile::link("real/settings.ini", link)); // relative, as users make them

    WriteIniString(link.toStdString(), "Setting", "bChinese", "0");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadBytes(target), Bytes("[Setting]\nbChinese=0\n"));
    QCOMPARE(ModeOf(target), mode_t(0604));
    QCOMPARE(Entries(dir.filePath("real")), QStringList{"settings.ini"});

    // A link to a file not yet there creates the file.
    const QString dangling = dir.filePath("dangling.ini");
    QVERIFY(QFile::link("real/new.ini", dangling));
    WriteIniString(dangling.toStdString(), "Setting", "bChinese", "1");
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(ReadBytes(dir.filePath("real/new.ini")), Bytes("[Setting]\nbChinese=1\n"));
}

void TstIniFile::saveThroughAnotherUsersLink_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("folderOfNobody");
    QTest::addColumn<bool>("linkOfNobody");
    QTest::addColumn<bool>("followed");
    QTest::newRow("shared sticky folder, another user's link") << 01777 << false << true << false;
    QTest::newRow("shared folder, not sticky") << 0777 << false << true << true;
    QTest::newRow("sticky folder, not world-writable") << 01775 << false << true << true;
    QTest::newRow("shared sticky folder, own link") << 01777 << false << false << true;
    QTest::newRow("shared sticky folder, link of its owner") << 01777 << true << true << true;
}

// A link another user planted in a shared sticky folder (as in /tmp) is
// followed only where the kernel would follow it on opening.
void TstIniFile::saveThroughAnotherUsersLink() {
    QFETCH(int, folderMode);
    QFETCH(bool, folderOfNobody);
    QFETCH(bool, linkOfNobody);
    QFETCH(bool, followed);
    if (geteuid() != 0)
        QSKIP("giving files to another user needs root");
    const passwd* nobody = getpwnam("nobody");
    QVERIFY2(nobody, "no user 'nobody' on this system");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray original = ReadBytes("/etc/passwd");
    const QString target = dir.filePath("passwd");
    QVERIFY(WriteBytes(target, original));
    const QString shared = dir.filePath("shared");
    const QByteArray sharedName = QFile::encodeName(shared);
    QVERIFY(QDir(dir.path()).mkdir("shared"));
    QVERIFY(chmod(sharedName.constData(), mode_t(folderMode)) == 0);
    if (folderOfNobody)
        QVERIFY(chown(sharedName.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    const QString link = shared + "/belvano.ini";
    const QByteArray linkName = QFile::encodeName(link);
    QVERIFY(QFile::link(target, link));
    if (linkOfNobody)
        QVERIFY(lchown(linkName.constData(), nobody->pw_uid, nobody->pw_gid) == 0);

    const QString error = SaveError(link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Entries(shared), QStringList{"belvano.ini"});
    QCOMPARE(Entries(dir.path()), (QStringList{"passwd", "shared"}));
    if (followed) {
        QCOMPARE(error, "<no error>");
        QCOMPARE(ReadBytes(target), original + "[Setting]\nbChinese=0\n");
    } else {
        QCOMPARE(error, "Unable to write to " + link);
        QCOMPARE(ReadBytes(target), original);
    }
}

void TstIniFile::saveFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder at the path") << "folder";
    QTest::newRow("folder missing") << "no folder";
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("fifo at the path") << "fifo";
    QTest::newRow("symlink loop") << "loop";
    QTest::newRow("value that cannot be stored") << "bad value";
    QTest::newRow("value not UTF-8 for a UTF-16 file") << "bad value, UTF-16";
    QTest::newRow("NUL in the path") << "nul";
}

// Each failure names the path, changes nothing and leaves no temporary file.
// The read-only file holds for root too, who passes every access check.
void TstIniFile::saveFailures() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath("belvano.ini");
    QByteArray original = Bytes("[Setting]\nbChinese=1\n");
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("belvano.ini"));
    } else if (kind == "no folder") {
        path = dir.filePath("missing/belvano.ini");
    } else if (kind == "read-only") {
        QVERIFY(WriteBytes(path, original));
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0444) == 0);
    } else if (kind == "fifo") {
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (kind == "loop") {
        QVERIFY(QFile::link("belvano.ini", path));
    } else if (kind == "bad value") {
        QVERIFY(WriteBytes(path, original));
    } else if (kind == "bad value, UTF-16") {
        original = Utf16(QString::fromLatin1(original), false);
        QVERIFY(WriteBytes(path, original));
    } else if (kind == "nul") {
        QVERIFY(WriteBytes(path, original));
        path += QChar(0);
    }
    const QStringList entries = Entries(dir.path());

    const std::string_view value = kind == "bad value"           ? "0\n1"
                                   : kind == "bad value, UTF-16" ? "\xFF"
                                                                 : "0";
    QCOMPARE(SaveError(path, value), "Unable to write to " + path);
    QCOMPARE(Entries(dir.path()), entries);
    if (kind == "read-only" || kind.startsWith("bad value"))
        QCOMPARE(ReadBytes(path), original);
    if (kind == "read-only")
        QCOMPARE(ModeOf(path), mode_t(0444));
}

// A write that fails half way (here the file size limit, as a full disk
// would) leaves the old file whole.
void TstIniFile::saveFailsOnWriteError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("belvano.ini");
    const QByteArray original = "[Setting]\nbChinese=1\n" + QByteArray(200, ';') + "\n";
    QVERIFY(WriteBytes(path, original));

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QString error = SaveError(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(ReadBytes(path), original);
    QCOMPARE(Entries(dir.path()), QStringList{"belvano.ini"});
}

// Owner without write permission in a writable folder: only the permission
// check, not the rename, can stop this save.
void TstIniFile::saveRefusesFileTheUserMayNotWrite() {
    SETTINGS_RUN_AS_UNPRIVILEGED_USER();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("belvano.ini");
    const QByteArray original = Bytes("[Setting]\nbChinese=1\n");
    QVERIFY(WriteBytes(path, original));
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0464) == 0); // group may, owner not

    QCOMPARE(SaveError(path), "Unable to write to " + path);
    QCOMPARE(ReadBytes(path), original);
    QCOMPARE(ModeOf(path), mode_t(0464));
    QCOMPARE(Entries(dir.path()), QStringList{"belvano.ini"});
}

void TstIniFile::saveFailsInUnwritableFolder() {
    SETTINGS_RUN_AS_UNPRIVILEGED_USER();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath("belvano.ini");
    const QByteArray original = Bytes("[Setting]\nbChinese=1\n");
    QVERIFY(WriteBytes(existing, original));
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(chmod(folder.constData(), 0555) == 0);

    const QString existingError = SaveError(existing);
    const QString missing = dir.filePath("other.ini");
    const QString missingError = SaveError(missing);
    const QStringList entries = Entries(dir.path());
    QVERIFY(chmod(folder.constData(), 0700) == 0);

    QCOMPARE(existingError, "Unable to write to " + existing);
    QCOMPARE(missingError, "Unable to write to " + missing);
    QCOMPARE(ReadBytes(existing), original);
    QCOMPARE(entries, QStringList{"belvano.ini"});
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
