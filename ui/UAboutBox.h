#pragma once
// The About box: program icon, product name, version and rights notice.

#include "ui/fixeddialog.h"

#include <memory>

namespace Ui {
class TAboutBox;
}

class TAboutBox : public FixedDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

protected:
    void FirstShow() override;

private:
    // The layout's controls, built by uic; held here only.
    std::unique_ptr<Ui::TAboutBox> ui;
};
