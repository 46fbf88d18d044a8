#include "BelvanoApplication.h"

#include "ErrorBox.h"
#include "product.h"

#include <QIcon>

BelvanoApplication::BelvanoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("belvano"));
    setApplicationVersion(QString::fromUtf8(product::kProductVersion));
    QIcon icon(QStringLiteral(":/belvano.svg"));
    icon.addFile(QStringLiteral(":/belvano.png"), QSize(32, 32));
    setWindowIcon(icon);
}

bool BelvanoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}
