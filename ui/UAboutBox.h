#pragma once
// The About box: program icon, product name, version and rights notice.

#include "ui_TABOUTBOX.h"

#include "ui/fixeddialog.h"

class TAboutBox : public FixedDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    Ui::TAboutBox ui;
};
