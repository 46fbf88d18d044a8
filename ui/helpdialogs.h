#pragma once
// The Help menu's dialogs, each made the first time it is asked for: most
// runs never show them, and the program starts lighter without them.

#include <QObject>

#include <memory>

class TAboutBox;
class TFrmVisitePhone;

class HelpDialogs : public QObject {
    Q_OBJECT

public:
    HelpDialogs();
    ~HelpDialogs() override;

    TFrmVisitePhone& Phone();
    TAboutBox& About();

private:
    std::unique_ptr<TFrmVisitePhone> phone_;
    std::unique_ptr<TAboutBox> about_;
};
