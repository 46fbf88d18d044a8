#include "app/signalclose.h"

#include <QApplication>
#include <QDialog>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX)
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_writeEnd = -1;

extern "C" void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: this one may be dropped.
    [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
    errno = saved;
}
#endif

} // namespace

SignalClose::SignalClose() {
#if defined(Q_OS_UNIX)
    if (pipe(pipe_) != 0)
        return;
    for (const int end : pipe_) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    g_writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalClose::Received);
    for (const int number : kSignals) {
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
#endif
}

SignalClose::~SignalClose() {
#if defined(Q_OS_UNIX)
    if (pipe_[0] < 0)
        return;
    for (const int number : kSignals) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == &OnSignal)
            std::signal(number, SIG_DFL);
    }
    g_writeEnd = -1;
    delete notifier_;
    close(pipe_[0]);
    close(pipe_[1]);
#endif
}

void SignalClose::SetMainWindow(QWidget* window) {
    main_ = window;
}

void SignalClose::Received() {
#if defined(Q_OS_UNIX)
    char bytes[64];
    while (read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
#endif
    // Innermost first: each box or dialog returns from its own loop once control
    // gets back there, and the handler that opened it ends as it would after a
    // click on its close box.
    for (int left = 32; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    for (int left = 32; left > 0; --left) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    if (main_)
        main_->close();
}
