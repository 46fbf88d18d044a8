#pragma once
// Ending the program from outside: a desktop logging out, Ctrl+C in a terminal.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

// While it exists, SIGTERM, SIGINT and SIGHUP end the program the way its
// close box does: open boxes and dialogs are dismissed first, then the main
// window is closed, so the settings are saved and the exit status is 0. A
// signal the program was started with ignored (nohup) stays ignored. The
// handler only writes a byte to a pipe; the work happens in the event loop.
class SignalClose : public QObject {
    Q_OBJECT

public:
    SignalClose();
    ~SignalClose() override;

    SignalClose(const SignalClose&) = delete;
    SignalClose& operator=(const SignalClose&) = delete;

    // The window whose closing ends the program; nullptr once the event loop
    // has ended, when only boxes are left to dismiss.
    void SetMainWindow(QWidget* window);

private:
    void Received();

    QPointer<QWidget> main_;
    QSocketNotifier* notifier_ = nullptr;
    int pipe_[2] = {-1, -1};
};
