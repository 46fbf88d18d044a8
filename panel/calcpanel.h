#pragma once
// What the main window does with its three fields, without any widget: every
// front-end (the desktop window, the web page, the Windows window) calls this
// and only shows what it returns.

#include <string>
#include <string_view>

enum class CalcButton { Frequency = 0, Speed = 1, Wavelength = 2 };

// The three fields' texts: as typed, or as to be shown.
struct FieldTexts {
    std::string hz;      // frequency, Hz
    std::string v;       // propagation speed, m/s
    std::string bochang; // wavelength, m
};

class CalcPanel {
public:
    // The values the last click read and computed.
    double dHz = 0;
    double dV = 0;
    double dBochang = 0;

    // Takes the user's decimal symbol (UTF-8) as the platform gives it; the
    // fields use it from the next click on (see SeparatorFromSymbol).
    void SetDecimalSymbol(std::string_view symbol) noexcept;
    [[nodiscard]] char Separator() const noexcept { return separator_; }

    // One click of a calculator button: reads the wavelength, frequency and
    // speed texts in that order, computes the button's quantity by
    // speed = frequency × wavelength, and returns all three texts to show.
    // Throws ConvertError for a field that holds no number (even the one
    // being computed) and MathError for a division by zero, an invalid
    // operation or an overflow; the fields then keep what was typed, and the
    // values read before the failure stay stored.
    FieldTexts Click(CalcButton button, const FieldTexts& typed);

private:
    char separator_ = '.';
};

// The longest text a field holds, in UTF-16 units as the desktop's edits and
// the page's inputs count them. A change that would make a field longer is
// refused whole, with FieldTooLongWarning: a text cut silently would compute
// with what happened to be left, and one of millions of characters would
// make every box that quotes it unreadable.
inline constexpr int kFieldMaxLength = 32767;
std::string FieldTooLongWarning();

// A click for a front-end without an error trap of its own (the web page):
// the texts to show, or the error box's text and the fields left as typed.
struct ClickOutcome {
    bool done = false;
    FieldTexts fields;
    std::string message;
};
ClickOutcome ClickOrMessage(CalcPanel& panel, CalcButton button, const FieldTexts& typed);
