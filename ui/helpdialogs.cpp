#include "ui/helpdialogs.h"

#include "ui/UAboutBox.h"
#include "ui/UVisitePhone.h"

HelpDialogs::HelpDialogs() = default;

HelpDialogs::~HelpDialogs() = default;

TFrmVisitePhone& HelpDialogs::Phone() {
    if (!phone_)
        phone_ = std::make_unique<TFrmVisitePhone>();
    return *phone_;
}

TAboutBox& HelpDialogs::About() {
    if (!about_)
        about_ = std::make_unique<TAboutBox>();
    return *about_;
}
