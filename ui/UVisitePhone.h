#pragma once
// The phone-access dialog: the product web page as a QR code to scan.

#include "ui_TFRMVISITEPHONE.h"

#include "ui/fixeddialog.h"

class TFrmVisitePhone : public FixedDialog {
    Q_OBJECT

public:
    explicit TFrmVisitePhone(QWidget* parent = nullptr);

    Ui::TFrmVisitePhone ui;

    void BtnCloseClick();
};
