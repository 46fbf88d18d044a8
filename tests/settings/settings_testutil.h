#pragma once
// Helpers shared by the settings tests.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace settings_test {

// Bytes from a literal, embedded NULs included.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

inline std::string View(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files included, to spot leftovers.
inline QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the current test function (and data row) again in a child process as
// the unprivileged user "nobody", whose file permissions the kernel enforces.
// Returns whether it passed there; output receives what the child printed.
inline int RunAsNobody(const passwd* nobody, const QString& program, const QString& function,
                       QString* output) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", "/tmp");
    child.setProcessEnvironment(env);
    child.setWorkingDirectory("/");
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv", {"--reuid=" + QString::number(nobody->pw_uid),
                            "--regid=" + QString::number(nobody->pw_gid), "--clear-groups", "--",
                            program, function});
    const bool finished = child.waitForFinished(120000);
    *output = QString::fromLocal8Bit(child.readAll());
    if (!finished || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

inline bool RerunAsNobody(QString* output) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) {
        *output = "no user 'nobody' on this system";
        return false;
    }
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        function += ':' + QString::fromLocal8Bit(tag);

    // The build folder may be closed to other users: run a copy from a folder
    // that is not, or the original when no copy can be run.
    const QString original = QCoreApplication::applicationFilePath();
    QTemporaryDir copyDir(QDir(QStringLiteral("/tmp")).filePath("settings-test-XXXXXX"));
    const QString copy = copyDir.filePath(QFileInfo(original).fileName());
    const bool copied = copyDir.isValid() &&
                        QFile::setPermissions(
                            copyDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther) &&
                        QFile::copy(original, copy) &&
                        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther);
    int code = copied ? RunAsNobody(nobody, copy, function, output) : 127;
    if (code == 126 || code == 127)
        code = RunAsNobody(nobody, original, function, output);

    const QRegularExpression passed(
        QStringLiteral("^PASS   : \\w+::%1\\(")
            .arg(QRegularExpression::escape(QString::fromLatin1(QTest::currentTestFunction()))),
        QRegularExpression::MultilineOption);
    return code == 0 && passed.match(*output).hasMatch();
}

} // namespace settings_test

// Root passes every permission check, so a test of what the kernel refuses an
// ordinary user runs itself again as "nobody" and reports that run.
#define SETTINGS_RUN_AS_UNPRIVILEGED_USER()                                                        \
    do {                                                                                           \
        if (geteuid() == 0) {                                                                      \
            QString childOutput;                                                                   \
            const bool childPassed = settings_test::RerunAsNobody(&childOutput);                   \
            QVERIFY2(childPassed, qPrintable("as nobody:\n" + childOutput));                       \
            return;                                                                                \
        }                                                                                          \
    } while (false)
