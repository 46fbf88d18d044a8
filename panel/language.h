#pragma once
// The Set menu's interface-language choice. It lives in the settings
// (TIniDatas::bChinese), which write it when the program ends; each
// front-end wires its Set menu here and only shows the check marks.

#include "settings/Uinidatas.h"

class LanguageChoice {
public:
    explicit LanguageChoice(TIniDatas& datas) noexcept : datas_(datas) {}

    // When the main window is first shown: applies the language the settings hold.
    void Show() const;
    // Whether the Set menu checks its Chinese item (else its English one).
    [[nodiscard]] bool Chinese() const noexcept { return datas_.bChinese; }
    // The Set menu's two items. Choosing even the language in force is
    // recorded, so that the save at exit keeps it over what another copy of
    // the program wrote meanwhile.
    void ChooseChinese();
    void ChooseEnglish();

private:
    // Every caption carries both languages: applying one changes nothing.
    void ApplyChinese() const {}
    void ApplyEnglish() const {}
    void Choose(bool chinese);

    TIniDatas& datas_;
};
