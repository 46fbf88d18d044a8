// The smallest front-end over the panel: it hands the panel the user's
// decimal symbol and the three fields as typed, shows the texts a click
// returns, and the error box's text when the click throws.

#include "panel/calcpanel.h"
#include "panel/errortext.h"

#include <cstdio>
#include <string>

int main() {
    CalcPanel panel;
    panel.SetDecimalSymbol("."); // a real front-end reads it from the locale
    const FieldTexts shown = panel.Click(CalcButton::Speed, {"50", "0", "6"});
    std::printf("speed: %s m/s\n", shown.v.c_str());

    std::string box;
    try {
        panel.Click(CalcButton::Frequency, {"", "340", "x"});
    } catch (...) {
        box = CurrentErrorBoxText();
    }
    std::printf("error box: %s\n", box.c_str());
    return shown.v == "300" && box == "'x' is not a valid floating point value." ? 0 : 1;
}
