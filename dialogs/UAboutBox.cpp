/*
 * Fills the form's widgets once, in the constructor, at a fixed size; each show the program itself
 * asks for then centres the window.
 */
#include "UAboutBox.h"

#include "centre.h"
#include "product.h"
#include "uifont.h"

#include <QPixmap>
#include <QShowEvent>

namespace {

constexpr int kClientWidth = 298;
constexpr int kClientHeight = 263;

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    // Creates the child widgets, so it must come before every other use of ui here.
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFont(UiFont(12));
    setFixedSize(kClientWidth, kClientHeight);

    // The icon at its own 32 × 32 in the top-left corner of its slightly larger frame.
    ui.ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/belvano.png")));
    ui.ProductName->setText(QString::fromUtf8(product::kName));
    ui.Copyright->setText(QString::fromUtf8(product::kRightsZh));
    ui.Label1->setText(QString::fromUtf8(product::kRightsEn));

    connect(ui.OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as after minimising; centring then would
    // undo a move by the user.
    if (!event->spontaneous())
        CentreOnScreen(this);
}
