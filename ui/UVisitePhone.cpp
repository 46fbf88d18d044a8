#include "ui/UVisitePhone.h"
#include "ui_TFRMVISITEPHONE.h"

#include "panel/product.h"
#include "ui/ErrorBox.h"
#include "ui/programstyle.h"

#include <QPixmap>

namespace {

static_assert(sizeof(product::kWebUrl) > 1, "the product web address is empty");

} // namespace

TFrmVisitePhone::TFrmVisitePhone(QWidget* parent) : FixedDialog(15, parent) {
    ui = std::make_unique<Ui::TFrmVisitePhone>();
    ui->setupUi(this);
    FixFormSize();

    // What a screen reader reads for the picture: the address it holds.
    ui->Img2DimsCode->setAccessibleName(QStringLiteral("二维码QR code: ") +
                                        QString::fromUtf8(product::kWebUrl));

    connect(ui->BtnClose, &QPushButton::clicked, this,
            Trapped(this, &TFrmVisitePhone::BtnCloseClick));
}

void TFrmVisitePhone::BtnCloseClick() {
    close();
}

TFrmVisitePhone::~TFrmVisitePhone() = default;

void TFrmVisitePhone::FirstShow() {
    // Drawn by the build: the address is fixed, so every showing shows the same picture.
    ui->Img2DimsCode->setPixmap(ReadPng(QStringLiteral(":/qrcode.png")));
}
