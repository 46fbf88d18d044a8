// The main window's work as every front-end gets it: field texts in, field
// texts or the error box's text out.

#include "base/errors.h"
#include "panel/calcpanel.h"
#include "panel/errortext.h"
#include "panel/separator.h"

#include <doctest/doctest.h>

#include <stdexcept>
#include <string>

namespace {

// One row of the table below: a click of the button on the typed texts under the given symbol. F
// divides speed by wavelength (340 / 0.5 = 680), V multiplies frequency by wavelength (0.1 * 0.2 =
// 0.02) and W divides speed by frequency (1 / 3).
struct ClickCase {
    const char* name;
    const char* symbol; // the locale's decimal symbol
    CalcButton button;
    // All three must read as numbers, even the one the button computes: an empty frequency under F
    // ends in a message. They are read in the order wavelength, frequency, speed, so with "x" as
    // speed and "y" as wavelength it is 'y' that is reported.
    FieldTexts typed; // Hz, m/s, m
    FieldTexts shown; // as typed when there is a message
    const char* message;
};

constexpr CalcButton F = CalcButton::Frequency;
constexpr CalcButton V = CalcButton::Speed;
constexpr CalcButton W = CalcButton::Wavelength;

// clang-format off
const ClickCase kClicks[] = {
    {"680",                 ".", F, {"1", "340", "0.5"},        {"680", "340", "0.5"},              ""},
    {"1/3",                 ".", W, {"3", "1", "1"},            {"3", "1", "0.333333333333333"},    ""},
    {"2/3",                 ".", F, {"1", "2", "3"},            {"0.666666666666667", "2", "3"},    ""},
    {"product",             ".", V, {"0.1", "0", "0.2"},        {"0.1", "0.02", "0.2"},             ""},
    {"normalised",          ".", V, {" 2.50 ", "1e3", "-0"},    {"2.5", "0", "0"},                  ""},
    {"scientific",          ".", W, {"1e-300", "1.5", "7"},     {"1E-300", "1.5", "1.5E300"},       ""},
    {"underflow to zero",   ".", V, {"1e-200", "5", "1e-200"},  {"1E-200", "0", "1E-200"},          ""},
    {"all fields read",     ".", F, {"", "340", "0.5"},         {"", "340", "0.5"},                 "'' is not a valid floating point value."},
    {"wavelength first",    ".", F, {"1", "x", "y"},            {"1", "x", "y"},                    "'y' is not a valid floating point value."},
    {"negative accepted",   ".", F, {"-4", "2", "1"},           {"2", "2", "1"},                    ""},
    {"lone separator is 0", ".", F, {".", "1", "4"},            {"0.25", "1", "4"},                 ""},
    {"capital exponent",    ".", W, {"2", "3E300", "1"},        {"2", "3E300", "1.5E300"},          ""},
    {"inputs rewritten",    ".", W, {" 2.50 ", "1e3", "-0"},    {"2.5", "1000", "400"},             ""},
    {"text quoted whole",   ".", V, {" 五 ", "1", "1"},         {" 五 ", "1", "1"},                 "' 五 ' is not a valid floating point value."},
    {"single space",        ".", F, {"1", " ", "1"},            {"1", " ", "1"},                    "' ' is not a valid floating point value."},
    {"frequency before speed", ".", W, {"1 2", "\t1", "1"},     {"1 2", "\t1", "1"},                "'1 2' is not a valid floating point value."},
    {"hex",                 ".", V, {"0x10", "1", "1"},         {"0x10", "1", "1"},                 "'0x10' is not a valid floating point value."},
    {"exponent too large",  ".", V, {"1e5000", "1", "1"},       {"1e5000", "1", "1"},               "'1e5000' is not a valid floating point value."},
    {"division by zero",    ".", F, {"1", "1", "0"},            {"1", "1", "0"},                    "Floating point division by zero."},
    {"zero by zero",        ".", W, {"0", "0", "1"},            {"0", "0", "1"},                    "Invalid floating point operation."},
    {"overflow",            ".", V, {"1e200", "1", "1e200"},    {"1e200", "1", "1e200"},            "Floating point overflow."},
    {"stored overflow",     ".", F, {"1", "1", "1e999"},        {"1", "1", "1e999"},                "Floating point overflow."},
    {"stored overflow (V)", ".", V, {"1", "1e999", "1"},        {"1", "1e999", "1"},                "Floating point overflow."},
    {"stored overflow (W)", ".", W, {"1", "1e999", "1"},        {"1", "1e999", "1"},                "Floating point overflow."},
    {"overflow before a bad frequency", ".", F, {"bad", "1", "1e999"}, {"bad", "1", "1e999"},     "Floating point overflow."},
    {"bad wavelength before an overflow", ".", F, {"1e999", "1", "bad"}, {"1e999", "1", "bad"},   "'bad' is not a valid floating point value."},
    {"comma under point",   ".", F, {"1,5", "1", "1"},          {"1,5", "1", "1"},                  "'1,5' is not a valid floating point value."},
    {"comma",               ",", F, {"1", "340", "0,5"},        {"680", "340", "0,5"},              ""},
    {"comma 1/3",           ",", W, {"3", "1", "1"},            {"3", "1", "0,333333333333333"},    ""},
    {"point under comma",   ",", F, {"1", "340", "0.5"},        {"1", "340", "0.5"},                "'0.5' is not a valid floating point value."},
    {"two-character symbol", "٫", F, {"1", "340", "0.5"},       {"680", "340", "0.5"},              ""},
};
// clang-format on

} // namespace

TEST_CASE("a click gives the three texts or the error box's text") {
    for (const ClickCase& c : kClicks) {
        CAPTURE(c.name);
        CalcPanel panel;
        panel.SetDecimalSymbol(c.symbol);
        const ClickOutcome outcome = ClickOrMessage(panel, c.button, c.typed);
        CHECK(outcome.message == c.message);
        CHECK(outcome.done == (*c.message == '\0'));
        // In the rows with a message these checks show that no field is rewritten halfway: "1e200"
        // must stay as typed although it was read, and not come back as "1E200".
        CHECK(outcome.fields.hz == c.shown.hz);
        CHECK(outcome.fields.v == c.shown.v);
        CHECK(outcome.fields.bochang == c.shown.bochang);
    }
}

TEST_CASE("a failed click keeps the values read before the failure") {
    CalcPanel panel;
    panel.Click(F, {"1", "340", "0.5"});
    CHECK(panel.dHz == 680.0);
    // The wavelength and frequency are read, the speed is not.
    CHECK_THROWS_AS(panel.Click(F, {"2", "x", "4"}), ConvertError);
    // Each value is stored as soon as it is read: 4 and 2 have replaced 0.5 and 680, while "x"
    // failed before it could replace the 340 of the first click.
    CHECK(panel.dBochang == 4.0);
    CHECK(panel.dHz == 2.0);
    CHECK(panel.dV == 340.0);
    // All three texts are numbers here, so the failure comes from 1 / 0 after the values were
    // stored, and dHz has gone from 2 to 0.
    CHECK_THROWS_AS(panel.Click(W, {"0", "1", "1"}), MathError);
    CHECK(panel.dHz == 0.0);
}

// A symbol that number texts use would make them ambiguous: with 'e' as the separator, 1e3 could
// mean 1000 or a fraction. 'x' can pass because hex is not read. The NUL case is a one-byte
// std::string, as the literal "\0" would convert to an empty one and repeat the "" case.
TEST_CASE("the separator is the locale's symbol when that is one harmless ASCII character") {
    // clang-format off
    const struct { std::string symbol; char separator; } cases[] = {
        {".", '.'}, {",", ','}, {"'", '\''}, {"/", '/'}, {"x", 'x'}, {"~", '~'},
        {"", '.'}, {"٫", '.'}, {",,", '.'}, {"\xC2\xB7", '.'}, {"\xFF", '.'},
        // Symbols a number text already uses, or that would not show.
        {"0", '.'}, {"5", '.'}, {"9", '.'}, {"+", '.'}, {"-", '.'}, {"e", '.'}, {"E", '.'},
        {" ", '.'}, {"\t", '.'}, {"\n", '.'}, {"\r", '.'}, {"\x1F", '.'}, {"\x7F", '.'},
        {std::string(1, '\0'), '.'},
    };
    // clang-format on
    for (const auto& c : cases) {
        CAPTURE(c.symbol);
        CHECK(SeparatorFromSymbol(c.symbol) == c.separator);
    }
}

TEST_CASE("a number written with any separator reads back as itself") {
    // What one click writes is what the next click reads, whatever symbol
    // the user set: a half, a value in scientific form, a negative one.
    for (int c = 0; c < 0x80; ++c) {
        CalcPanel panel;
        panel.SetDecimalSymbol(std::string(1, static_cast<char>(c)));
        CAPTURE(c);
        for (const char* wavelength : {"2", "100000", "-4"}) {
            CAPTURE(wavelength);
            // 1 / 2, 1 / 100000 and 1 / -4 give 0.5, 0.00001 and -0.25. The typed texts are whole
            // numbers, so they read the same under every separator.
            const FieldTexts shown = panel.Click(F, {"0", "1", wavelength});
            const double written = panel.dHz;
            // The written frequency is the input now, and reading it overwrites dHz, which is why
            // the earlier value was copied first. The wavelength only has to be a number.
            panel.Click(W, {shown.hz, "1", "0"});
            // Exact equality holds because these values need few digits; 1/3, written with 15
            // digits, would not read back as the same double.
            CHECK(panel.dHz == written);
        }
    }
}

// The last byte counts as unsigned: the final byte of "中文" is 0x87, above '.' (0x2E), but would be
// negative as a signed char. '/' is 0x2F and gets a stop, '-' is 0x2D and does not.
TEST_CASE("the error box ends a message with a full stop only after a byte above '.'") {
    // clang-format off
    const struct { std::string message; std::string shown; } cases[] = {
        {"Floating point overflow", "Floating point overflow."},
        {"ends in a digit 1", "ends in a digit 1."},
        {"中文", "中文."},
        {"already.", "already."},
        {"space ", "space "},
        {"bang!", "bang!"},
        {"(paren)", "(paren)"},
        {"comma,", "comma,"},
        {"dash-", "dash-"},
        {"slash/", "slash/."},
        {"", ""},
        {std::string("nul\0inside", 10), std::string("nul\0inside.", 11)},
    };
    // clang-format on
    for (const auto& c : cases) {
        CAPTURE(c.message);
        CHECK(ErrorBoxText(c.message) == c.shown);
    }
}

TEST_CASE("any error gets a text: the program's own whole, standard ones, others empty") {
    const auto textOf = [](auto raise) {
        try {
            raise();
        } catch (...) {
            // CurrentErrorBoxText has no parameter and works on the exception being handled, so it
            // has to be called inside the handler.
            return CurrentErrorBoxText();
        }
        // Not empty, so that an action that fails to throw cannot pass the last check.
        return std::string("not raised");
    };
    // An array rather than a pointer, so that sizeof counts past the embedded NUL; less 1 drops
    // the terminator. Built from a plain C string, the message would end after 'a.
    static constexpr char kWithNul[] = "'a\0b' is not a valid floating point value";
    const std::string message(kWithNul, sizeof kWithNul - 1);
    CHECK(textOf([&] { throw ConvertError(message); }) == message + '.');
    CHECK(textOf([] { throw std::runtime_error("disk full"); }) == "disk full.");
    CHECK(textOf([] { throw 42; }).empty());
}
