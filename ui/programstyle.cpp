#include "ui/programstyle.h"

#include "ui/bakedpictures.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRect>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Below the raster engine's threshold for a threaded fill.
constexpr int kBandRows = 64;

// Qt's own pictures, as the build baked them, by the names its styles use.
const char* const kExtensionPictures = "toolbar-ext-";
const char* const kFusionGroupBox = "fusion_groupbox";
// The program icon at each of the icon theme's sizes: "belvano-16" and so on.
const char* const kIconPictures = "belvano-";
// Fusion's frame: the width of its corners and edges, and the space it leaves above itself.
constexpr int kFusionFrameMargin = 6;
constexpr int kFusionGroupBoxTopMargin = 3;

// The window icon at the icon theme's sizes, each made from the baked pixels
// only when asked for: the window system reads them all once, and no copy
// of them stays in memory.
class BakedIconEngine final : public QIconEngine {
public:
    [[nodiscard]] QIconEngine* clone() const override { return new BakedIconEngine; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const BakedPicture& picture : BakedPictures())
            if (IsIconSize(picture))
                sizes << QSize(picture.width, picture.height);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const BakedPicture* picture = Nearest(size);
        return picture ? QSize(picture->width, picture->height).scaled(size, Qt::KeepAspectRatio)
                       : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const BakedPicture* picture = Nearest(size);
        if (picture == nullptr)
            return {};
        QPixmap pixmap = BakedPixmap(QString::fromLatin1(picture->name));
        if (pixmap.size() == size)
            return pixmap;
        return pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static bool IsIconSize(const BakedPicture& picture) {
        return QLatin1String(picture.name).startsWith(QLatin1String(kIconPictures));
    }

    // The smallest picture as large as the size asked for, else the largest.
    static const BakedPicture* Nearest(const QSize& size) {
        const int side = std::max(size.width(), size.height());
        const BakedPicture* best = nullptr;
        for (const BakedPicture& picture : BakedPictures()) {
            if (!IsIconSize(picture))
                continue;
            const bool fits = picture.width >= side;
            const bool bestFits = best != nullptr && best->width >= side;
            if (best == nullptr || (fits ? !bestFits || picture.width < best->width
                                         : !bestFits && picture.width > best->width))
                best = &picture;
        }
        return best;
    }
};

} // namespace

QIcon ProgramWindowIcon() {
    return QIcon(new BakedIconEngine);
}

QPixmap ReadPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap BakedPixmap(const QString& name) {
    for (const BakedPicture& picture : BakedPictures()) {
        if (name == QLatin1String(picture.name))
            return QPixmap::fromImage(QImage(
                reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                qsizetype{picture.width} * 4, QImage::Format_ARGB32_Premultiplied));
    }
    return {};
}

QPixmap ProgramIcon() {
    return BakedPixmap(QStringLiteral("belvano"));
}

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        groupBoxFrame_ = BakedPixmap(QLatin1String(kFusionGroupBox));
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox || option == nullptr || painter == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's frame as Fusion places it: below the title, if there is one.
    QRect frame = option->rect;
    if (!groupBoxFrame_.isNull()) {
        int topMargin = kFusionGroupBoxTopMargin;
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        if (box == nullptr || box->isCheckable() || !box->title().isEmpty())
            topMargin += std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                                  option->fontMetrics.height());
        frame.adjust(0, topMargin, 0, 0);
    }
    const QMargins margins(kFusionFrameMargin, kFusionFrameMargin, kFusionFrameMargin,
                           kFusionFrameMargin);
    for (int top = frame.top(); top <= frame.bottom(); top += kBandRows) {
        painter->save();
        painter->setClipRect(QRect(frame.left(), top, frame.width(), kBandRows), Qt::IntersectClip);
        if (groupBoxFrame_.isNull())
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        else
            qDrawBorderPixmap(painter, frame, margins, groupBoxFrame_);
        painter->restore();
    }
}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (which == SP_ToolBarHorizontalExtensionButton ||
        which == SP_ToolBarVerticalExtensionButton) {
        const Qt::LayoutDirection direction =
            option != nullptr ? option->direction : QGuiApplication::layoutDirection();
        QStringList names;
        if (which == SP_ToolBarVerticalExtensionButton)
            names = {QStringLiteral("v-10"), QStringLiteral("v-20")};
        else if (direction == Qt::RightToLeft)
            names = {QStringLiteral("h-rtl-8"), QStringLiteral("h-rtl-16"),
                     QStringLiteral("h-rtl-32")};
        else
            names = {QStringLiteral("h-8"), QStringLiteral("h-16"), QStringLiteral("h-32")};
        QIcon icon;
        for (const QString& name : names) {
            const QPixmap picture = BakedPixmap(QLatin1String(kExtensionPictures) + name);
            if (!picture.isNull())
                icon.addPixmap(picture);
        }
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_Widget_Animation_Duration)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
