#include "ErrorBox.h"

#include "errors.h"
#include "product.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cfenv>
#include <exception>

void ShowError(const std::string& message) {
    // Later arithmetic starts from a clean state, and a drag cannot outlive the error.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    ShowMessageBox(QMessageBox::Critical, QString::fromUtf8(product::kTitle),
                   QString::fromStdString(ErrorBoxText(message)), QApplication::activeWindow());
}

void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QWidget* owner) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ShowCurrentError() noexcept {
    try {
        try {
            throw;
        } catch (const AppError& error) {
            ShowError(error.Message());
        } catch (const std::exception& error) {
            ShowError(error.what());
        } catch (...) {
            ShowError({});
        }
    } catch (...) {
        // The box itself failed (out of memory): nothing is left to report with.
    }
}
