/*
 * Both menu choices store the language in the shared settings, then apply it from there through
 * Show.
 */
#include "panel/language.h"

void LanguageChoice::Show() const {
    if (datas_.bChinese)
        ApplyChinese();
    else
        ApplyEnglish();
}

void LanguageChoice::ChooseChinese() {
    Choose(true);
}

void LanguageChoice::ChooseEnglish() {
    Choose(false);
}

void LanguageChoice::Choose(bool chinese) {
    datas_.bChinese = chinese;
    datas_.MarkChosen();
    Show();
}
