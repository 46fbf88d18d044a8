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

    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(product::kTitle),
                    QString::fromStdString(ErrorBoxText(message)), QMessageBox::Ok, owner);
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
