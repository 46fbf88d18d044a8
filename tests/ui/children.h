#pragma once
// The windows' controls, found by their names as the layouts give them.

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPushButton>
#include <QStatusBar>
#include <QtGlobal>

template <class T> T* Child(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s named %s in %s", T::staticMetaObject.className(), name,
               qPrintable(parent.objectName()));
    return found;
}

// The main window's three buttons, as the rows of the tests name them.
enum Button { CalcF, CalcV, CalcWave };

inline QPushButton* ButtonOf(const QObject& window, int button) {
    return button == CalcF   ? Child<QPushButton>(window, "BtnCalcF")
           : button == CalcV ? Child<QPushButton>(window, "BtnCalcV")
                             : Child<QPushButton>(window, "BtnCalceWave");
}
