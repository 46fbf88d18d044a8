#include "click.h"

#include "errors.h"
#include "fparith.h"
#include "numtext.h"

#include <exception>

namespace {

double ReadField(std::string_view text, char separator) {
    return StoreDouble(ParseNumber(text, separator));
}

} // namespace

ClickOutcome Click(CalcButton button, const ClickFields& typed, char separator) {
    ClickOutcome outcome;
    try {
        double bochang = ReadField(typed.bochang, separator);
        double hz = ReadField(typed.hz, separator);
        double v = ReadField(typed.v, separator);
        switch (button) {
        case CalcButton::Frequency:
            hz = DivideDoubles(v, bochang);
            break;
        case CalcButton::Speed:
            v = MultiplyDoubles(hz, bochang);
            break;
        case CalcButton::Wavelength:
            bochang = DivideDoubles(v, hz);
            break;
        }
        outcome.fields.bochang = FormatNumber(bochang, separator);
        outcome.fields.hz = FormatNumber(hz, separator);
        outcome.fields.v = FormatNumber(v, separator);
        outcome.done = true;
    } catch (const AppError& error) {
        outcome.message = ErrorBoxText(error.Message());
    } catch (const std::exception& error) {
        outcome.message = ErrorBoxText(error.what());
    }
    return outcome;
}
