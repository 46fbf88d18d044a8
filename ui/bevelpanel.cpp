/*
 * Paints two nested one-pixel edges over the frame's normal painting, the outer sunken and the
 * inner raised.
 */
#include "ui/bevelpanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

constexpr int kBevelWidth = 1;

} // namespace

TBevelPanel::TBevelPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Keeps the contents 2 pixels in on each side, one per edge, so that laid-out children do not
    // cover the bevel.
    setContentsMargins(2 * kBevelWidth, 2 * kBevelWidth, 2 * kBevelWidth, 2 * kBevelWidth);
}

void TBevelPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth);
    qDrawShadePanel(&painter, outer, palette(), /*sunken=*/true, kBevelWidth);
    qDrawShadePanel(&painter, inner, palette(), /*sunken=*/false, kBevelWidth);
}
