#include "ui/UVisitePhone.h"
#include "ui_TFRMVISITEPHONE.h"

#include "panel/product.h"
#include "ui/ErrorBox.h"
#include "ui/qrimage.h"

#include <QByteArray>
#include <QPixmap>

namespace {

constexpr int kClientWidth = 211;
constexpr int kClientHeight = 247;
constexpr int kCodeSize = 210;

// Up to this many bytes always fit a QR code at level M, and even the largest
// symbol (177 modules) fits the picture at one pixel a module.
constexpr int kMaxAddressBytes = 2331;
static_assert(sizeof(product::kWebUrl) > 1, "the product web address is empty");
static_assert(sizeof(product::kWebUrl) - 1 <= kMaxAddressBytes,
              "the product web address is too long for a QR code");

} // namespace

TFrmVisitePhone::TFrmVisitePhone(QWidget* parent)
    : FixedDialog(QSize(kClientWidth, kClientHeight), 15, parent) {
    ui = std::make_unique<Ui::TFrmVisitePhone>();
    ui->setupUi(this);

    // Drawn once: the address is fixed, so every showing shows the same picture.
    ui->Img2DimsCode->setPixmap(
        QPixmap::fromImage(QrImage(QByteArray(product::kWebUrl), kCodeSize)));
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
