#include "ui/fixeddialog.h"

#include "ui/uifont.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

FixedDialog::FixedDialog(int fontPixels, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFont(UiFont(fontPixels));
}

void FixedDialog::FixFormSize() {
    // The forms place their controls by hand, with no layout whose own size
    // could move the dialog's.
    setFixedSize(size());
}

void FixedDialog::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FirstShow();
    }
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The frame taken at the first showing serves every later one, so that
    // each lands where the first did, even when the manager's frame was not
    // known yet the first time.
    if (!frame_)
        frame_ = GuessFrameMargins(this);
    CentreOnScreen(this, *frame_);
}

namespace {

// The window manager's frame around a window's client area; none when the
// window has not been framed yet. Asked of the window, which asks the
// manager again after each change: the widget's copy (frameGeometry) is
// taken when the window last moved, so one taken while the manager was
// still framing it stays wrong.
QMargins FrameMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

QMargins GuessFrameMargins(const QWidget* window) {
    // Before its first showing a window has no frame yet: the program's
    // other windows have the same manager's frame, which stands in for it.
    QMargins margins = FrameMargins(window);
    const QWidget* active = QApplication::activeWindow();
    if (margins.isNull() && active && active != window)
        margins = FrameMargins(active);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (!margins.isNull())
            break;
        if (other != window && other->isVisible())
            margins = FrameMargins(other);
    }
    return margins;
}

void CentreOnScreen(QWidget* window, QMargins frameMargins) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QWidget* active = QApplication::activeWindow();
    if (active && active != window)
        screen = active->screen();
    if (!screen)
        return;
    QRect frame = QRect(QPoint(), window->size()).marginsAdded(frameMargins);
    frame.moveCenter(screen->availableGeometry().center());
    // The client area's place, which every platform takes as given; where a
    // position counts the frame is up to the window manager until it is known.
    window->setGeometry(frame.marginsRemoved(frameMargins));
}

void FitLabels(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        // A character the face lacks comes from another, whose ascent and
        // descent the line takes on (Noto's CJK faces are much taller than
        // the Song face): the laid-out line counts, not the font alone. Some
        // faces draw below their declared descent: the text's own ink counts
        // too, and one pixel more for glyphs placed at fractional positions
        // when scaled.
        const QFontMetricsF metrics(label->font());
        QTextLayout layout(label->text(), label->font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal above = std::max(metrics.ascent(), line.ascent());
        const qreal below = std::max({line.descent(), metrics.descent(),
                                      metrics.boundingRect(label->text()).bottom(),
                                      metrics.tightBoundingRect(label->text()).bottom()});
        const int needed = static_cast<int>(std::ceil(above + below)) + 1;
        // The Latin face is wider than the Song face's own Latin, for which
        // the widths were laid out: a line is not cut at the label's edge.
        const int wide = static_cast<int>(std::ceil(line.naturalTextWidth())) + 1;
        label->resize(std::max(label->width(), wide), std::max(label->height(), needed));
    }
}
