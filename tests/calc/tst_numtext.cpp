// Number text core: text in, exact bits or text out, and the arithmetic the
// calculator's buttons run on. Every call must leave the status flags clear.

#include "base/errors.h"
#include "calc/extended.h"
#include "calc/fparith.h"
#include "calc/numtext.h"

#include <QTest>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

QString Hex(Extended value) {
    const ExtendedBits bits = ToBits(value);
    return QStringLiteral("%1%2")
        .arg(bits.signExponent, 4, 16, QLatin1Char('0'))
        .arg(bits.mantissa, 16, 16, QLatin1Char('0'));
}

QString Hex(double value) {
    return QStringLiteral("%1").arg(std::bit_cast<quint64>(value), 16, 16, QLatin1Char('0'));
}

char Separator(const QString& text) {
    return text.toLatin1().at(0);
}

// The calculator's view of a field: parse, then store into a double.
double Field(const QString& text) {
    return StoreDouble(ParseNumber(text.toStdString(), '.'));
}

// Runs f and returns the message of the program error it raised, or "".
template <typename F> QString ErrorOf(F f) {
    try {
        f();
    } catch (const AppError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

const QString kOverflow = QStringLiteral("Floating point overflow");
const QString kDivideByZero = QStringLiteral("Floating point division by zero");
const QString kInvalid = QStringLiteral("Invalid floating point operation");

} // namespace

// Checked after every call: a flag left raised would make the next caller's
// check report an error that is not its own.
#define VERIFY_FLAGS_CLEAR() QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0)

class TestNumtext : public QObject {
    Q_OBJECT

private slots:
    void init() { std::feclearexcept(FE_ALL_EXCEPT); }

    void parseValid_data();
    void parseValid();
    void parseInvalid_data();
    void parseInvalid();
    void store_data();
    void store();
    void format_data();
    void format();
    void arithmetic_data();
    void arithmetic();
    void roundedTwice();
    void raisedFlagsBeforeACall();
    void formatParseRoundTrip();
};

void TestNumtext::parseValid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("bits");

    QTest::newRow("half") << "0.5"
                          << "."
                          << "3ffe8000000000000000";
    QTest::newRow("spaces around") << "  2.50  "
                                   << "."
                                   << "4000a000000000000000";
    QTest::newRow("sign and separator only") << "+.5"
                                             << "."
                                             << "3ffe8000000000000000";
    QTest::newRow("trailing separator") << "5."
                                        << "."
                                        << "4001a000000000000000";
    QTest::newRow("lone separator") << "."
                                    << "."
                                    << "00000000000000000000";
    QTest::newRow("signed lone separator") << "-."
                                           << "."
                                           << "80000000000000000000";
    QTest::newRow("exponent without digits") << "1e"
                                             << "."
                                             << "3fff8000000000000000";
    QTest::newRow("exponent sign without digits") << "1E+"
                                                  << "."
                                                  << "3fff8000000000000000";
    QTest::newRow("negative exponent sign only") << "2E-"
                                                 << "."
                                                 << "40008000000000000000";
    QTest::newRow("negative zero") << "-0"
                                   << "."
                                   << "80000000000000000000";
    QTest::newRow("exponent") << "1e3"
                              << "."
                              << "4008fa00000000000000";
    QTest::newRow("tenth, rounded to extended") << "0.1"
                                                << "."
                                                << "3ffbcccccccccccccccd";
    QTest::newRow("2^64 + 1 rounds to even") << "18446744073709551617"
                                             << "."
                                             << "403f8000000000000000";
    QTest::newRow("beyond double, within extended") << "1e999"
                                                    << "."
                                                    << "4cf5c2d7c194b0fe2337";
    QTest::newRow("exponent leading zeros unlimited") << "1e0000000499"
                                                      << "."
                                                      << "4678c7c265ea160544ac";
    QTest::newRow("largest decade") << "1e4932"
                                    << "."
                                    << "7ffed72cb2a95c7ef6cd";
    QTest::newRow("4932 nines round to 1e4932") << QString(4932, QLatin1Char('9')) << "."
                                                << "7ffed72cb2a95c7ef6cd";
    QTest::newRow("extended denormal") << "1e-4950"
                                       << "."
                                       << "00000000000000000003";
    QTest::newRow("below extended denormals") << "1e-4999"
                                              << "."
                                              << "00000000000000000000";
    QTest::newRow("4932 fraction zeros") << "1." + QString(4932, QLatin1Char('0')) << "."
                                         << "3fff8000000000000000";
    QTest::newRow("exponent of -5120 or below is zero")
        << "-0." + QString(5000, QLatin1Char('0')) + "1e-200"
        << "."
        << "80000000000000000000";
    QTest::newRow("comma: two and a half") << "2,5"
                                           << ","
                                           << "4000a000000000000000";
    QTest::newRow("comma: signed half") << "-,5"
                                        << ","
                                        << "bffe8000000000000000";
}

void TestNumtext::parseValid() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, bits);
    Extended value = 0;
    const QString error =
        ErrorOf([&] { value = ParseNumber(text.toStdString(), Separator(separator)); });
    QCOMPARE(error, QString());
    VERIFY_FLAGS_CLEAR();
    QCOMPARE(Hex(value), bits);
}

void TestNumtext::parseInvalid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << ""
                           << "."
                           << "'' is not a valid floating point value";
    QTest::newRow("single space") << " "
                                  << "."
                                  << "' ' is not a valid floating point value";
    QTest::newRow("lone sign") << "-"
                               << "."
                               << "'-' is not a valid floating point value";
    QTest::newRow("exponent only") << "e5"
                                   << "."
                                   << "'e5' is not a valid floating point value";
    QTest::newRow("space inside") << "1 2"
                                  << "."
                                  << "'1 2' is not a valid floating point value";
    QTest::newRow("two separators") << "1.2.3"
                                    << "."
                                    << "'1.2.3' is not a valid floating point value";
    QTest::newRow("comma with full stop separator") << "1,5"
                                                    << "."
                                                    << "'1,5' is not a valid floating point value";
    QTest::newRow("full stop with comma separator") << "2.5"
                                                    << ","
                                                    << "'2.5' is not a valid floating point value";
    QTest::newRow("tab is not a space") << "\t1"
                                        << "."
                                        << "'\t1' is not a valid floating point value";
    QTest::newRow("hex") << "0x10"
                         << "."
                         << "'0x10' is not a valid floating point value";
    QTest::newRow("space after sign") << "- 1"
                                      << "."
                                      << "'- 1' is not a valid floating point value";
    QTest::newRow("spaces kept in message") << "  1x "
                                            << "."
                                            << "'  1x ' is not a valid floating point value";
    QTest::newRow("beyond extended") << "1e4999"
                                     << "."
                                     << "'1e4999' is not a valid floating point value";
    QTest::newRow("exponent reading stops at 500")
        << "1e5000"
        << "."
        << "'1e5000' is not a valid floating point value";
    QTest::newRow("negative exponent stops at 500 too")
        << "1e-5000"
        << "."
        << "'1e-5000' is not a valid floating point value";
    const QString zeros = "1." + QString(4933, QLatin1Char('0'));
    QTest::newRow("4933 fraction zeros overflow the digits")
        << zeros << "."
        << "'" + zeros + "' is not a valid floating point value";
    // Every digit counts even when the scaled value would be small.
    const QString nines = QString(4933, QLatin1Char('9')) + "e-4999";
    QTest::newRow("long digit run overflows before scaling")
        << nines << "."
        << "'" + nines + "' is not a valid floating point value";
}

void TestNumtext::parseInvalid() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, message);
    QString error;
    try {
        const Extended value = ParseNumber(text.toStdString(), Separator(separator));
        error = "no error, value " + Hex(value);
    } catch (const ConvertError& e) {
        error = QString::fromStdString(e.what());
    }
    VERIFY_FLAGS_CLEAR();
    QCOMPARE(error, message);
}

void TestNumtext::store_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // bits of the double, or the error message

    QTest::newRow("tenth") << "0.1"
                           << "3fb999999999999a";
    QTest::newRow("parses, but beyond double") << "1e999" << kOverflow;
    QTest::newRow("negative, beyond double") << "-1e999" << kOverflow;
    QTest::newRow("largest double") << "1.7976931348623158e308"
                                    << "7fefffffffffffff";
    QTest::newRow("just beyond the largest double") << "1.797693134862316e308" << kOverflow;
    // The 15-digit text of the largest double lies above it.
    QTest::newRow("largest double's own text") << "1.79769313486232E308" << kOverflow;
    QTest::newRow("rounds up to the smallest denormal") << "2.4703282292062328e-324"
                                                        << "0000000000000001";
    QTest::newRow("rounds down to zero") << "2.4703282292062327e-324"
                                         << "0000000000000000";
    QTest::newRow("underflow is silent") << "1e-400"
                                         << "0000000000000000";
    QTest::newRow("negative underflow keeps the sign") << "-1e-400"
                                                       << "8000000000000000";
}

void TestNumtext::store() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    const Extended parsed = ParseNumber(text.toStdString(), '.');
    QString actual;
    const QString error = ErrorOf([&] { actual = Hex(StoreDouble(parsed)); });
    VERIFY_FLAGS_CLEAR();
    QCOMPARE(error.isEmpty() ? actual : error, result);
}

void TestNumtext::format_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("680") << 680.0 << "."
                         << "680";
    QTest::newRow("half") << 0.5 << "."
                          << "0.5";
    QTest::newRow("one third") << 1.0 / 3 << "."
                               << "0.333333333333333";
    QTest::newRow("two thirds") << 2.0 / 3 << "."
                                << "0.666666666666667";
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "."
                               << "0.3";
    QTest::newRow("smallest fixed") << 0.0001 << "."
                                    << "0.0001";
    QTest::newRow("first scientific below") << 0.00001 << "."
                                            << "1E-5";
    QTest::newRow("fifteen nines") << 1e15 - 1 << "."
                                   << "999999999999999";
    QTest::newRow("first scientific above") << 1e15 << "."
                                            << "1E15";
    QTest::newRow("rounded to 15 digits") << 1.234567890123456e15 << "."
                                          << "1.23456789012346E15";
    QTest::newRow("negative") << -2.5 << "."
                              << "-2.5";
    QTest::newRow("small scientific") << 1.5e-300 << "."
                                      << "1.5E-300";
    QTest::newRow("zero") << 0.0 << "."
                          << "0";
    QTest::newRow("negative zero") << -0.0 << "."
                                   << "0";
    QTest::newRow("integer digits padded") << 1.2e14 << "."
                                           << "120000000000000";
    QTest::newRow("integer digits rounded") << 123456789012345.6 << "."
                                            << "123456789012346";
    QTest::newRow("carry out of the first digit") << 999999999999999.5 << "."
                                                  << "1E15";
    QTest::newRow("carry into a new decade") << 99999999999999.99 << "."
                                             << "100000000000000";
    QTest::newRow("just below a power of ten") << 0x1.c6bf52633ffffp+49 << "."
                                               << "1E15";
    QTest::newRow("just below 0.001") << 0x1.0624dd2f1a9fbp-10 << "."
                                      << "0.001";
    QTest::newRow("fixed down to 10^-4") << 9.99999999999995e-4 << "."
                                         << "0.000999999999999995";
    QTest::newRow("18 digits round before 15") << 1.745790119494355e207 << "."
                                               << "1.74579011949436E207";
    // The double nearest 10^153 lies below it, yet scales up to 10^18 exactly.
    QTest::newRow("scaled digits reach 10^18") << 1e153 << "."
                                               << "1E153";
    QTest::newRow("smallest denormal") << 0x1p-1074 << "."
                                       << "4.94065645841247E-324";
    QTest::newRow("denormal") << 0x3p-1074 << "."
                              << "1.48219693752374E-323";
    QTest::newRow("smallest normal") << -DBL_MIN << "."
                                     << "-2.2250738585072E-308";
    QTest::newRow("largest double") << DBL_MAX << "."
                                    << "1.79769313486232E308";
    QTest::newRow("comma: half") << 0.5 << ","
                                 << "0,5";
    QTest::newRow("comma: scientific") << 1.5e-300 << ","
                                       << "1,5E-300";
    QTest::newRow("comma: integer") << 680.0 << ","
                                    << "680";
}

void TestNumtext::format() {
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    const std::string actual = FormatNumber(value, Separator(separator));
    VERIFY_FLAGS_CLEAR();
    QCOMPARE(QString::fromStdString(actual), text);
}

void TestNumtext::arithmetic_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result"); // text of the stored result, or the error message

    QTest::newRow("frequency") << "340"
                               << "/"
                               << "0.5"
                               << "680";
    QTest::newRow("wavelength") << "1"
                                << "/"
                                << "3"
                                << "0.333333333333333";
    QTest::newRow("speed") << "680"
                           << "*"
                           << "0.5"
                           << "340";
    QTest::newRow("division by zero") << "1"
                                      << "/"
                                      << "0" << kDivideByZero;
    QTest::newRow("negative by zero") << "-1"
                                      << "/"
                                      << "0" << kDivideByZero;
    QTest::newRow("by negative zero") << "1"
                                      << "/"
                                      << "-0" << kDivideByZero;
    QTest::newRow("tiny by zero") << "4.94065645841247E-324"
                                  << "/"
                                  << "0" << kDivideByZero;
    QTest::newRow("zero by zero") << "0"
                                  << "/"
                                  << "0" << kInvalid;
    QTest::newRow("negative zero by zero") << "-0"
                                           << "/"
                                           << "0" << kInvalid;
    QTest::newRow("zero by a number") << "0"
                                      << "/"
                                      << "5"
                                      << "0";
    QTest::newRow("product overflows") << "1e200"
                                       << "*"
                                       << "1e200" << kOverflow;
    QTest::newRow("quotient overflows") << "1e200"
                                        << "/"
                                        << "1e-200" << kOverflow;
    QTest::newRow("product underflows to zero") << "1e-200"
                                                << "*"
                                                << "1e-200"
                                                << "0";
    QTest::newRow("quotient underflows to zero") << "1e-200"
                                                 << "/"
                                                 << "1e200"
                                                 << "0";
    // A denormal keeps fewer digits than the 15 shown.
    QTest::newRow("denormal result") << "1e-300"
                                     << "*"
                                     << "1e-10"
                                     << "9.99999999999997E-311";
    QTest::newRow("denormal operand") << "4.94065645841247E-324"
                                      << "*"
                                      << "1e300"
                                      << "4.94065645841247E-24";
    QTest::newRow("half the smallest denormal is a tie, to even zero") << "4.94065645841247E-324"
                                                                       << "/"
                                                                       << "2"
                                                                       << "0";
    QTest::newRow("1.5 smallest denormals is a tie, to even two") << "1.48219693752374E-323"
                                                                  << "/"
                                                                  << "2"
                                                                  << "9.88131291682493E-324";
    QTest::newRow("largest double times one") << "1.7976931348623157e308"
                                              << "*"
                                              << "1"
                                              << "1.79769313486232E308";
    QTest::newRow("largest double times two") << "1.7976931348623157e308"
                                              << "*"
                                              << "2" << kOverflow;
}

void TestNumtext::arithmetic() {
    QFETCH(QString, a);
    QFETCH(QString, operation);
    QFETCH(QString, b);
    QFETCH(QString, result);
    const double x = Field(a);
    const double y = Field(b);
    double value = 0;
    const QString error =
        ErrorOf([&] { value = operation == "/" ? DivideDoubles(x, y) : MultiplyDoubles(x, y); });
    VERIFY_FLAGS_CLEAR();
    QCOMPARE(error.isEmpty() ? QString::fromStdString(FormatNumber(value, '.')) : error, result);
}

void TestNumtext::roundedTwice() {
    // Operands whose exact result rounds one way to double and the other way
    // through extended: the operation must be carried out in extended.
    QCOMPARE(Hex(MultiplyDoubles(0x1.478bd3c2cf912p+0, 0x1.f583bf6848244p+0)),
             Hex(0x1.40d69b702e80ap+1));
    QCOMPARE(Hex(DivideDoubles(0x1.3ea58d7916ac1p+0, 0x1.3aa70381f9869p+0)),
             Hex(0x1.033fef0dac0f4p+0));
    VERIFY_FLAGS_CLEAR();
}

void TestNumtext::raisedFlagsBeforeACall() {
    // Flags left by someone else must neither fail a clean operation nor survive it.
    const int all = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
    std::feraiseexcept(all);
    QCOMPARE(DivideDoubles(1, 2), 0.5);
    VERIFY_FLAGS_CLEAR();
    std::feraiseexcept(all);
    QCOMPARE(MultiplyDoubles(3, 2), 6.0);
    VERIFY_FLAGS_CLEAR();
    std::feraiseexcept(all);
    QCOMPARE(StoreDouble(1.5L), 1.5);
    VERIFY_FLAGS_CLEAR();
    std::feraiseexcept(all);
    QCOMPARE(Hex(ParseNumber("1", '.')), QStringLiteral("3fff8000000000000000"));
    VERIFY_FLAGS_CLEAR();
    std::feraiseexcept(all);
    QCOMPARE(QString::fromStdString(FormatNumber(1.0, '.')), QStringLiteral("1"));
    VERIFY_FLAGS_CLEAR();
}

void TestNumtext::formatParseRoundTrip() {
    // Fields rewritten by the calculator parse to a double with the same text.
    std::mt19937_64 random(20230); // fixed seed: a failure must reproduce
    int checked = 0;
    int aboveRange = 0;
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        switch (i % 4) {
        case 0: // any finite bit pattern
            break;
        case 1: // denormals
            bits &= 0x800fffffffffffffULL;
            break;
        case 2: // the calculator's usual magnitudes, 1e-21 .. 1e21
            bits = (bits & 0x800fffffffffffffULL) | ((0x3ffULL - 70 + (bits >> 52) % 140) << 52);
            break;
        case 3: { // a few ulps from a power of ten
            const int exponent = static_cast<int>(bits % 632) - 323;
            const double power = std::strtod(("1e" + std::to_string(exponent)).c_str(), nullptr);
            bits = std::bit_cast<std::uint64_t>(power) + (bits >> 32) % 7 - 3;
            break;
        }
        }
        const double value = std::bit_cast<double>(bits);
        if (!std::isfinite(value))
            continue;
        const std::string text = FormatNumber(value, '.');
        Extended parsed = 0;
        QString error = ErrorOf([&] { parsed = ParseNumber(text, '.'); });
        if (!error.isEmpty())
            QFAIL(qPrintable(Hex(value) + " formats as " + QString::fromStdString(text) +
                             ", which does not parse: " + error));
        double stored = 0;
        error = ErrorOf([&] { stored = StoreDouble(parsed); });
        if (!error.isEmpty()) {
            // Only the 15-digit text of the very largest doubles lies above the range.
            QVERIFY2((parsed > DBL_MAX || parsed < -DBL_MAX) &&
                         std::fabs(value) > 1.797693134862315e308,
                     qPrintable(QString::fromStdString(text) + ": " + error));
            ++aboveRange;
            continue;
        }
        const std::string again = FormatNumber(stored, '.');
        if (again != text)
            QFAIL(qPrintable(Hex(value) + " formats as " + QString::fromStdString(text) +
                             ", read back it formats as " + QString::fromStdString(again)));
        ++checked;
    }
    VERIFY_FLAGS_CLEAR();
    QVERIFY(checked > 190000);
    qInfo("%d values round-tripped, %d lie above the double range once rounded", checked,
          aboveRange);
}

QTEST_GUILESS_MAIN(TestNumtext)
#include "tst_numtext.moc"
