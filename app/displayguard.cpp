#include "app/displayguard.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

struct HeldMessage {
    QtMsgType type;
    // Qt's context strings are literals and category names: they outlive the guard.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

std::mutex g_mutex;
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;
#if defined(Q_OS_UNIX)
int g_savedStderr = -1; // the real standard error while it is held in g_capture
std::FILE* g_capture = nullptr;
#endif

// Puts standard error back and returns what was written to it meanwhile.
std::string RestoreStderr() {
    std::string captured;
#if defined(Q_OS_UNIX)
    if (g_savedStderr < 0)
        return captured;
    std::fflush(stderr);
    dup2(g_savedStderr, STDERR_FILENO);
    close(g_savedStderr);
    g_savedStderr = -1;
    std::rewind(g_capture);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, g_capture)) > 0;)
        captured.append(buffer, n);
    std::fclose(g_capture);
    g_capture = nullptr;
#endif
    return captured;
}

std::string Quoted(const char* value) {
    return '"' + std::string(value) + '"';
}

// "the xcb platform on DISPLAY ":1"", from the plugins Qt named and the environment.
std::string WhatWasTried() {
    QStringList platforms;
    static const QRegularExpression named(QStringLiteral("platform plugin \"([^\"]*)\""));
    for (const HeldMessage& held : g_held) {
        for (auto match = named.globalMatch(held.text); match.hasNext();) {
            const QString name = match.next().captured(1);
            if (!platforms.contains(name))
                platforms << name;
        }
    }
    if (platforms.isEmpty()) {
        const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
        platforms << (requested.isEmpty() ? QStringLiteral("default")
                                          : QString::fromLocal8Bit(requested));
    }
    std::string tried = "tried the " + platforms.join(QStringLiteral(", ")).toStdString() +
                        (platforms.size() > 1 ? " platforms" : " platform");
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const bool relevant = platforms.contains(variable[0] == 'D' ? QStringLiteral("xcb")
                                                                    : QStringLiteral("wayland"));
        if (!relevant)
            continue;
        const char* value = std::getenv(variable);
        tried += value ? " on " + std::string(variable) + '=' + Quoted(value)
                       : ", " + std::string(variable) + " not set";
    }
    return tried;
}

// Gives standard error and the held messages back to whoever had them.
void PassOnHeld() {
    const std::string said = RestoreStderr();
    std::fwrite(said.data(), 1, said.size(), stderr);
    for (const HeldMessage& held : g_held)
        qt_message_output(held.type,
                          QMessageLogContext(held.file, held.line, held.function, held.category),
                          held.text);
    g_held.clear();
}

void Holding(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::unique_lock lock(g_mutex);
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::string said = RestoreStderr();
        // The window system's own reason, when its library printed one.
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
            said.pop_back();
        if (const auto cut = said.find('\n'); cut != std::string::npos)
            said = said.substr(0, cut);
        std::fprintf(stderr, "belvano: cannot open the display: %s%s%s\n", WhatWasTried().c_str(),
                     said.empty() ? "" : ": ", said.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        // Not ours to explain: what was held goes out first, then Qt ends as it would.
        qInstallMessageHandler(g_previous);
        PassOnHeld();
        lock.unlock();
        qt_message_output(type, context, message);
        return;
    }
    g_held.push_back(
        {type, context.file, context.line, context.function, context.category, message});
}

} // namespace

DisplayGuard::DisplayGuard() {
    std::lock_guard lock(g_mutex);
#if defined(Q_OS_UNIX)
    std::fflush(stderr);
    g_capture = std::tmpfile();
    if (g_capture) {
        g_savedStderr = dup(STDERR_FILENO);
        if (g_savedStderr >= 0)
            dup2(fileno(g_capture), STDERR_FILENO);
    }
#endif
    g_previous = qInstallMessageHandler(&Holding);
}

DisplayGuard::~DisplayGuard() {
    std::lock_guard lock(g_mutex);
    qInstallMessageHandler(g_previous);
    PassOnHeld();
}
