#include "app/BelvanoApplication.h"

#include "panel/product.h"
#include "ui/ErrorBox.h"
#include "ui/programstyle.h"

#include <QIcon>

BelvanoApplication::BelvanoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("belvano"));
    setApplicationVersion(QString::fromUtf8(product::kProductVersion));
    // The 32 × 32 picture only, read by the built-in PNG reader: an SVG, or
    // a file left to Qt's format detection, loads every image plugin.
    // Desktops take the scalable icon from the installed theme instead.
    setWindowIcon(QIcon(ProgramIcon()));
    setStyle(new ProgramStyle);
}

bool BelvanoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}
