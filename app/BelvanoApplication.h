#pragma once

#include <QApplication>

// The application object: the last trap around every event, so that no
// exception can cross Qt's event loop even from an event override.
class BelvanoApplication : public QApplication {
public:
    BelvanoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void LoadQtTranslation();
};
