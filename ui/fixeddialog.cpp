#include "ui/fixeddialog.h"

#include "ui/uifont.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

FixedDialog::FixedDialog(QSize clientSize, int fontPixels, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFont(UiFont(fontPixels));
    // Fixed before the layout is built, so its own size cannot move it.
    setFixedSize(clientSize);
}

void FixedDialog::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FirstShow();
    }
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

void FitLabelHeights(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        // Some faces draw below their declared descent: the text's own ink
        // counts, and one pixel more for glyphs placed at fractional
        // positions when scaled.
        const QFontMetricsF metrics(label->font());
        const qreal below =
            std::max({metrics.descent(), metrics.boundingRect(label->text()).bottom(),
                      metrics.tightBoundingRect(label->text()).bottom()});
        const int needed = static_cast<int>(std::ceil(metrics.ascent() + below)) + 1;
        if (label->height() < needed)
            label->resize(label->width(), needed);
    }
}
