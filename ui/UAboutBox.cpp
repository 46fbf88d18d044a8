#include "ui/UAboutBox.h"
#include "ui_TABOUTBOX.h"

#include "panel/product.h"
#include "ui/programstyle.h"

TAboutBox::TAboutBox(QWidget* parent) : FixedDialog(12, parent) {
    ui = std::make_unique<Ui::TAboutBox>();
    ui->setupUi(this);
    FixFormSize();

    // The icon at its own 32 × 32 in the top-left corner of its slightly larger frame.
    ui->ProgramIcon->setPixmap(ProgramIcon());
    ui->ProductName->setText(QString::fromUtf8(product::kName));
    ui->Copyright->setText(QString::fromUtf8(product::kRightsZh));
    ui->Label1->setText(QString::fromUtf8(product::kRightsEn));

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FirstShow() {
    FitLabels(this);
}
