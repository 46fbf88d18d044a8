#pragma once
// One click of a calculator button, as the main window carries it out: all
// three fields read (wavelength, frequency, speed), the one quantity computed,
// all three written back. Plain C++, so that the page and the tests share it.

#include <string>
#include <string_view>

enum class CalcButton { Frequency = 0, Speed = 1, Wavelength = 2 };

struct ClickFields {
    std::string hz;
    std::string v;
    std::string bochang;
};

struct ClickOutcome {
    bool done = false;
    ClickFields fields;  // the three new texts, when done
    std::string message; // what the error box would show, when not
};

ClickOutcome Click(CalcButton button, const ClickFields& typed, char separator);
