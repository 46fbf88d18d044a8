#include "app/BelvanoApplication.h"

#include "panel/product.h"
#include "ui/ErrorBox.h"
#include "ui/programstyle.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <mutex>

BelvanoApplication::BelvanoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("belvano"));
    setApplicationVersion(QString::fromUtf8(product::kProductVersion));
    // Baked pictures at the icon theme's sizes: an SVG, or a file left to
    // Qt's format detection, loads every image plugin.
    setWindowIcon(ProgramWindowIcon());
    setStyle(new ProgramStyle);
    LoadQtTranslation();
}

namespace {

// qtbase's catalogue for a locale, read when Qt first asks for one of its
// texts (a context menu, a box's buttons): the main window shows none, and
// start-up need not map the file.
class DeferredQtCatalogue final : public QTranslator {
public:
    DeferredQtCatalogue(const QLocale& locale, QObject* parent)
        : QTranslator(parent), locale_(locale) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        // Qt's contexts are its class names, which all begin with Q; the
        // program's own (its windows' names) are never in the catalogue.
        if (context == nullptr || context[0] != 'Q')
            return {};
        std::call_once(loaded_, [this] {
            // The base one only: "qt_" would also load those of modules the program never uses.
            (void)catalogue_.load(locale_, QStringLiteral("qtbase"), QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        });
        return catalogue_.translate(context, sourceText, disambiguation, n);
    }

    [[nodiscard]] bool isEmpty() const override { return false; }

private:
    const QLocale locale_;
    mutable std::once_flag loaded_;
    mutable QTranslator catalogue_;
};

} // namespace

// Qt's own texts (a field's context menu, standard buttons) in the user's
// language, from the catalogues Qt installs; the program's texts are its own.
void BelvanoApplication::LoadQtTranslation() {
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return;
    // Chinese and English, the program's languages, run left to right in any
    // locale; left to decide, Qt would read the catalogue at start-up to ask.
    setLayoutDirection(Qt::LeftToRight);
    installTranslator(new DeferredQtCatalogue(locale, this));
}

bool BelvanoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}
