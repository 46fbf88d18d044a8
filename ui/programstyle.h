#pragma once

#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

// A PNG picture from the resources, read by Qt's built-in reader alone. Left
// to its format detection (a QIcon or QPixmap made from the file name), Qt
// loads every image-format plugin, gif, ico and jpeg with its library, to ask
// each whether it reads the file.
QPixmap ReadPng(const QString& path);

// A picture the build baked (ui/bakedpictures.h); null for a name it has not.
QPixmap BakedPixmap(const QString& name);

// The program's 32 × 32 icon.
QPixmap ProgramIcon();

// The program's icon at the desktop icon theme's sizes up to 128, for its windows.
QIcon ProgramWindowIcon();

// The platform style with three start-up costs taken away, the pixels unchanged:
// - group box frames are painted in bands a few dozen rows high: Qt's raster
//   engine hands a pixmap fill taller than about a hundred rows to a pool of
//   worker threads, which the main window's frame would start for nothing else;
// - the pictures of Qt's own that the main window shows at start-up (the
//   Fusion group box frame, the menu bar's overflow arrow) come baked, not
//   read through Qt's format detection or decoded;
// - no widget animations: the main window would lay out its central widget
//   through a property animation of no duration, and start-up would load
//   Qt's animation code for it. The program has no docks or tool bars,
//   which are what such animations move.
class ProgramStyle : public QProxyStyle {
public:
    // Over a new instance of the style the application has chosen (the
    // platform's, or one named by -style or QT_STYLE_OVERRIDE).
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    QPixmap groupBoxFrame_; // Fusion's frame picture, or null under another style
};
