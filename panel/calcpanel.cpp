#include "panel/calcpanel.h"

#include "calc/fparith.h"
#include "calc/numtext.h"
#include "panel/errortext.h"
#include "panel/separator.h"

void CalcPanel::SetDecimalSymbol(std::string_view symbol) noexcept {
    separator_ = SeparatorFromSymbol(symbol);
}

FieldTexts CalcPanel::Click(CalcButton button, const FieldTexts& typed) {
    dBochang = StoreDouble(ParseNumber(typed.bochang, separator_));
    dHz = StoreDouble(ParseNumber(typed.hz, separator_));
    dV = StoreDouble(ParseNumber(typed.v, separator_));
    switch (button) {
    case CalcButton::Frequency:
        dHz = DivideDoubles(dV, dBochang);
        break;
    case CalcButton::Speed:
        dV = MultiplyDoubles(dHz, dBochang);
        break;
    case CalcButton::Wavelength:
        dBochang = DivideDoubles(dV, dHz);
        break;
    }
    FieldTexts shown;
    shown.bochang = FormatNumber(dBochang, separator_);
    shown.hz = FormatNumber(dHz, separator_);
    shown.v = FormatNumber(dV, separator_);
    return shown;
}

ClickOutcome ClickOrMessage(CalcPanel& panel, CalcButton button, const FieldTexts& typed) {
    ClickOutcome outcome;
    try {
        outcome.fields = panel.Click(button, typed);
        outcome.done = true;
    } catch (...) {
        outcome.message = CurrentErrorBoxText();
        outcome.fields = typed;
    }
    return outcome;
}

std::string FieldTooLongWarning() {
    // Broken between phrases, so that no box wraps a word onto a line of its own.
    const std::string limit = std::to_string(kFieldMaxLength);
    return "输入的文字太长，每栏最多" + limit +
           "个字符。\r\nThe text is too long:\r\na field holds at most " + limit + " characters.";
}
