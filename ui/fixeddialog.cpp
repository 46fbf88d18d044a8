#include "fixeddialog.h"

#include "uifont.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

FixedDialog::FixedDialog(QSize clientSize, int fontPixels, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFont(UiFont(fontPixels));
    // Fixed before the layout is built, so its own size cannot move it.
    setFixedSize(clientSize);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (const QWidget* active = QApplication::activeWindow(); active && active != window)
        screen = active->screen();
    if (!screen)
        return;
    // Before the first showing the frame is not known yet; the client size stands in.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
