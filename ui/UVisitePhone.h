#pragma once
// The phone-access dialog: the product web page as a QR code to scan.

#include "ui/fixeddialog.h"

#include <memory>

namespace Ui {
class TFrmVisitePhone;
}

class TFrmVisitePhone : public FixedDialog {
    Q_OBJECT

public:
    explicit TFrmVisitePhone(QWidget* parent = nullptr);
    ~TFrmVisitePhone() override;

    void BtnCloseClick();

protected:
    void FirstShow() override;

private:
    // The layout's controls, built by uic; held here only.
    std::unique_ptr<Ui::TFrmVisitePhone> ui;
};
