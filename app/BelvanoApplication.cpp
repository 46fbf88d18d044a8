#include "app/BelvanoApplication.h"

#include "panel/product.h"
#include "ui/ErrorBox.h"
#include "ui/programstyle.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

BelvanoApplication::BelvanoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("belvano"));
    setApplicationVersion(QString::fromUtf8(product::kProductVersion));
    // Baked pictures at the icon theme's sizes: an SVG, or a file left to
    // Qt's format detection, loads every image plugin.
    setWindowIcon(ProgramWindowIcon());
    setStyle(new ProgramStyle);
    LoadQtTranslation();
}

// Qt's own texts (a field's context menu, standard buttons) in the user's
// language, from the catalogues Qt installs; the program's texts are its own.
void BelvanoApplication::LoadQtTranslation() {
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return;
    auto* translator = new QTranslator(this);
    // The base catalogue only: "qt_" would also load those of modules the program never uses.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

bool BelvanoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}
