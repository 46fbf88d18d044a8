#include "ui/ErrorBox.h"

#include "panel/errortext.h"
#include "panel/product.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

#include <cfenv>

void ShowError(const std::string& message) {
    ShowErrorText(ErrorBoxText(message));
}

void ShowErrorText(const std::string& text) {
    // Later arithmetic starts from a clean state, and a drag cannot outlive the error.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    ShowMessageBox(QMessageBox::Critical, QString::fromUtf8(product::kTitle),
                   QString::fromStdString(text), QApplication::activeWindow());
}

void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QWidget* owner) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Qt copies a box's text only on Windows; a report of the error needs it everywhere.
    const QShortcut copy(QKeySequence::Copy, &box,
                         [&box] { QGuiApplication::clipboard()->setText(box.text()); });
    box.exec();
}

void ShowCurrentError() noexcept {
    try {
        ShowErrorText(CurrentErrorBoxText());
    } catch (...) {
        // The box itself failed (out of memory): nothing is left to report with.
    }
}
