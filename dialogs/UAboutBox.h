#pragma once
// The About box: program icon, product name, version and rights notice.

#include "ui_TABOUTBOX.h"

#include <QDialog>

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    Ui::TAboutBox ui;

protected:
    void showEvent(QShowEvent* event) override;
};
