#include "app/BelvanoApplication.h"

#include "panel/product.h"
#include "ui/ErrorBox.h"

#include <QIcon>

BelvanoApplication::BelvanoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("belvano"));
    setApplicationVersion(QString::fromUtf8(product::kProductVersion));
    // The 32 × 32 picture only: an SVG would make Qt load every image plugin
    // at start-up to find a reader for it. Desktops take the scalable icon
    // from the installed theme instead.
    setWindowIcon(QIcon(QStringLiteral(":/belvano.png")));
}

bool BelvanoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}
