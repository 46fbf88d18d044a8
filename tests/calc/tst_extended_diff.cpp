// The software extended format against the x87 unit: the same inputs must
// give the same bits, the same texts and the same failures, operation by
// operation and through the whole conversions. Every case set prints how
// many cases agreed.

#include "base/errors.h"
#include "calc/extended.h"
#include "calc/fparith.h"
#include "calc/fpflags.h"
#include "calc/numtext.h"

#include <QTest>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#if BELVANO_HARDWARE_EXTENDED

namespace {

#include "calc/pow10_tables.inc"

constexpr int kCases = 1'000'000;

using Rng = std::mt19937_64;

std::uint64_t Below(Rng& rng, std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(rng);
}

QString Hex(ExtendedBits bits) {
    return QStringLiteral("%1:%2")
        .arg(bits.signExponent, 4, 16, QLatin1Char('0'))
        .arg(bits.mantissa, 16, 16, QLatin1Char('0'));
}

QString Hex(double value) {
    return QStringLiteral("%1").arg(std::bit_cast<quint64>(value), 16, 16, QLatin1Char('0'));
}

// An outcome of either path: a value's bits or text, or an error's message.
struct Outcome {
    QString value;
    QString error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

QString Describe(const Outcome& outcome) {
    return outcome.error.isEmpty() ? outcome.value : QStringLiteral("error: ") + outcome.error;
}

template <class F> Outcome Run(F f) {
    try {
        return {f(), {}};
    } catch (const AppError& error) {
        const std::string& message = error.Message();
        return {{}, QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))};
    }
}

// An extended value of random sign and mantissa with its biased exponent
// drawn from the given range; the mantissa's integer bit follows the
// exponent (clear for denormals), the low bits sometimes forced into
// rounding ties.
ExtendedBits RandomExtended(Rng& rng, int minBiased, int maxBiased) {
    const auto biased = static_cast<std::uint16_t>(
        minBiased + static_cast<int>(Below(rng, maxBiased - minBiased + 1)));
    std::uint64_t mantissa = rng();
    switch (Below(rng, 8)) {
    case 0: // a tie for a double: the bit below the 53 kept, nothing after it
        mantissa = (mantissa & ~std::uint64_t(0x7FF)) | 0x400;
        break;
    case 1: // few bits set
        mantissa &= rng() & rng() & rng();
        break;
    case 2: // runs of ones
        mantissa |= rng() | rng();
        break;
    default:
        break;
    }
    if (biased == 0)
        mantissa &= ~(std::uint64_t(1) << 63);
    else
        mantissa |= std::uint64_t(1) << 63;
    const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
    return {static_cast<std::uint16_t>(sign | biased), mantissa};
}

// Zeros, infinities and quiet NaNs, the default one among them.
ExtendedBits SpecialExtended(Rng& rng) {
    const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
    switch (Below(rng, 4)) {
    case 0:
        return {sign, 0};
    case 1:
        return {static_cast<std::uint16_t>(sign | 0x7FFF), std::uint64_t(1) << 63};
    case 2:
        return {0xFFFF, std::uint64_t(3) << 62};
    default:
        return {static_cast<std::uint16_t>(sign | 0x7FFF),
                (std::uint64_t(3) << 62) | (rng() >> Below(rng, 64))};
    }
}

// An encoding the unit never produces: a pseudo-denormal (exponent zero,
// integer bit set), an unnormal (exponent neither zero nor all ones, integer
// bit clear; its mantissa may be zero), a pseudo-infinity or a pseudo-NaN
// (exponent all ones, integer bit clear), or any 80 bits at all.
ExtendedBits NonCanonicalExtended(Rng& rng) {
    constexpr std::uint64_t kInteger = std::uint64_t(1) << 63;
    const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
    const std::uint64_t fraction = (rng() & ~kInteger) >> Below(rng, 64);
    switch (Below(rng, 6)) {
    case 0:
        return {sign, kInteger | fraction};
    case 1: {
        constexpr int kBiased[] = {1, 2, 3, 16383, 0x7FFD, 0x7FFE};
        const int biased = Below(rng, 2) ? kBiased[Below(rng, std::size(kBiased))]
                                         : 1 + static_cast<int>(Below(rng, 0x7FFE));
        return {static_cast<std::uint16_t>(sign | biased), Below(rng, 4) ? fraction : 0};
    }
    case 2:
        return {static_cast<std::uint16_t>(sign | 0x7FFF), 0};
    case 3: // quiet or signalling by bit 62
        return {static_cast<std::uint16_t>(sign | 0x7FFF), fraction != 0 ? fraction : 1};
    default:
        return {static_cast<std::uint16_t>(rng()), rng()};
    }
}

// Exponent ranges that reach every edge of the two formats.
ExtendedBits InterestingExtended(Rng& rng) {
    switch (Below(rng, 9)) {
    case 8:
        return SpecialExtended(rng);
    case 0:
        return RandomExtended(rng, 0, 0x7FFE); // anywhere
    case 1:
        return RandomExtended(rng, 0, 3); // denormal and smallest normals
    case 2:
        return RandomExtended(rng, 0x7FF0, 0x7FFE); // largest
    case 3:
        return RandomExtended(rng, 16383 - 1022 - 60, 16383 - 1022 + 2); // double denormals
    case 4:
        return RandomExtended(rng, 16383 + 1020, 16383 + 1024); // double overflow
    default:
        return RandomExtended(rng, 16383 - 80, 16383 + 80); // everyday sizes
    }
}

// A double of random bits, or one of the special ones, or one near an edge.
double InterestingDouble(Rng& rng) {
    switch (Below(rng, 10)) {
    case 0:
        return std::bit_cast<double>(rng()); // anything, NaNs included
    case 1:
        return std::bit_cast<double>(rng() & 0x800FFFFFFFFFFFFFULL); // denormal or zero
    case 2: {
        constexpr double kSpecial[] = {0.0,
                                       -0.0,
                                       1.0,
                                       10.0,
                                       DBL_MAX,
                                       DBL_MIN,
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::signaling_NaN()};
        const double value = kSpecial[Below(rng, std::size(kSpecial))];
        return Below(rng, 2) ? -value : value;
    }
    case 3: // large
        return std::ldexp(1.0 + static_cast<double>(Below(rng, 1ULL << 52)) * 0x1p-52,
                          static_cast<int>(Below(rng, 200)) + 824) *
               (Below(rng, 2) ? -1 : 1);
    case 4: // small
        return std::ldexp(1.0 + static_cast<double>(Below(rng, 1ULL << 52)) * 0x1p-52,
                          -static_cast<int>(Below(rng, 200)) - 922) *
               (Below(rng, 2) ? -1 : 1);
    default: // everyday sizes
        return std::ldexp(1.0 + static_cast<double>(Below(rng, 1ULL << 52)) * 0x1p-52,
                          static_cast<int>(Below(rng, 160)) - 80) *
               (Below(rng, 2) ? -1 : 1);
    }
}

// A partner for a non-canonical operand: another one, any canonical value,
// or a signalling NaN (which the other sets have none of).
ExtendedBits PartnerExtended(Rng& rng) {
    switch (Below(rng, 4)) {
    case 0:
        return NonCanonicalExtended(rng);
    case 1: {
        const auto sign = static_cast<std::uint16_t>(Below(rng, 2) << 15);
        const std::uint64_t payload = (rng() >> 2) >> Below(rng, 62);
        return {static_cast<std::uint16_t>(sign | 0x7FFF),
                (std::uint64_t(1) << 63) | (payload != 0 ? payload : 1)};
    }
    default:
        return InterestingExtended(rng);
    }
}

// Every flag both paths raise (the unit's denormal-operand flag has no
// counterpart and no reader).
constexpr unsigned kCompared =
    kSoftInvalid | kSoftDivideByZero | kSoftOverflow | kSoftUnderflow | kSoftInexact;

unsigned HardwareFlags() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    return ((raised & FE_INVALID) ? kSoftInvalid : 0u) |
           ((raised & FE_DIVBYZERO) ? kSoftDivideByZero : 0u) |
           ((raised & FE_OVERFLOW) ? kSoftOverflow : 0u) |
           ((raised & FE_UNDERFLOW) ? kSoftUnderflow : 0u) |
           ((raised & FE_INEXACT) ? kSoftInexact : 0u);
}

// A number text: digits with or without a separator, an exponent aimed at
// the edges of the formats, sometimes long runs of digits or zeros, spaces,
// and now and then a character that makes it invalid.
std::string RandomNumberText(Rng& rng) {
    std::string text;
    if (Below(rng, 8) == 0)
        text.append(Below(rng, 3), ' ');
    if (const auto sign = Below(rng, 4); sign < 2)
        text += sign == 0 ? '-' : '+';

    std::size_t digits = 1 + Below(rng, 25);
    if (Below(rng, 50) == 0)
        digits = 20 + Below(rng, 60);
    if (Below(rng, 4000) == 0)
        digits = 300 + Below(rng, 5000);
    std::size_t zeros = 0; // after the separator, before the digits
    if (Below(rng, 10) == 0)
        zeros = Below(rng, 40);
    if (Below(rng, 4000) == 0)
        zeros = 4900 + Below(rng, 300);

    std::string body;
    for (std::size_t i = 0; i < digits; ++i)
        body += static_cast<char>('0' + Below(rng, 10));
    const auto point = Below(rng, 3);
    if (zeros != 0) {
        text += "0.";
        text.append(zeros, '0');
        text += body;
    } else if (point == 0) {
        text += body;
    } else {
        const std::size_t at = Below(rng, digits + 1);
        text += body.substr(0, at);
        text += '.';
        text += body.substr(at);
    }

    if (Below(rng, 3) != 0) {
        text += Below(rng, 2) ? 'E' : 'e';
        // The decimal exponent the value should land near, minus the digits.
        constexpr int kTargets[] = {0,     1,     18,    19,    308,   309,   324,
                                    4930,  4931,  4932,  4933,  -4931, -4932, -4933,
                                    -4950, -4951, -4952, -4966, -4967, -4968, -5120};
        int exponent = static_cast<int>(Below(rng, 600)) - 300;
        if (Below(rng, 2) == 0) {
            exponent = kTargets[Below(rng, std::size(kTargets))] - static_cast<int>(digits) +
                       static_cast<int>(Below(rng, 5)) - 2;
        }
        if (exponent < 0 || Below(rng, 8) == 0)
            text += exponent < 0 ? '-' : '+';
        text += std::to_string(std::abs(exponent));
    }
    if (Below(rng, 8) == 0)
        text.append(Below(rng, 3), ' ');
    if (Below(rng, 30) == 0) {
        constexpr char kJunk[] = " +-.,eE0x\t";
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(Below(rng, text.size() + 1)),
                    kJunk[Below(rng, sizeof kJunk - 1)]);
    }
    return text;
}

} // namespace

class TestExtendedDiff : public QObject {
    Q_OBJECT

private slots:
    void init() { ClearFloatFlags<SoftExtended>(); }

    void tablesAgree();
    void operations_data();
    void operations();
    void conversions();
    void parse();
    void store();
    void format();
    void arithmetic_data();
    void arithmetic();
    void nonCanonical_data();
    void nonCanonical();
};

void TestExtendedDiff::tablesAgree() {
    // The literals the compiler reads and the images the software path uses.
    const auto check = [](const auto& literals, const auto& images) {
        QCOMPARE(std::size(literals), std::size(images));
        for (std::size_t i = 0; i < std::size(images); ++i)
            QCOMPARE(Hex(ToBits(literals[i])), Hex(images[i]));
    };
    check(kPow10Small, kPow10SmallBits);
    check(kPow10Mid, kPow10MidBits);
    check(kPow10Big, kPow10BigBits);
}

void TestExtendedDiff::operations_data() {
    QTest::addColumn<char>("op");
    QTest::newRow("multiply") << '*';
    QTest::newRow("divide") << '/';
    QTest::newRow("add") << '+';
    QTest::newRow("subtract") << '-';
}

void TestExtendedDiff::operations() {
    // Each operation on raw extended operands: bits and flags.
    QFETCH(char, op);
    Rng rng(0xB31FA0 + static_cast<unsigned char>(op));
    for (int i = 0; i < kCases; ++i) {
        const ExtendedBits a = InterestingExtended(rng);
        ExtendedBits b = InterestingExtended(rng);
        if (op == '+' || op == '-') {
            // Addition mostly meets operands of nearby size.
            if (Below(rng, 2) == 0) {
                const int biased = a.signExponent & 0x7FFF;
                b = RandomExtended(rng, std::max(0, biased - 70), std::min(0x7FFE, biased + 70));
            }
        }
        const long double x = HardwareFromBits(a);
        const long double y = HardwareFromBits(b);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile long double hardware = 0;
        switch (op) {
        case '*':
            hardware = x * y;
            break;
        case '/':
            hardware = x / y;
            break;
        case '+':
            hardware = x + y;
            break;
        default:
            hardware = x - y;
            break;
        }
        const unsigned hardwareFlags = HardwareFlags();

        ClearFloatFlags<SoftExtended>();
        const SoftExtended p = SoftExtended::FromBits(a);
        const SoftExtended q = SoftExtended::FromBits(b);
        const SoftExtended software = op == '*'   ? p * q
                                      : op == '/' ? p / q
                                      : op == '+' ? p + q
                                                  : p - q;
        const unsigned softwareFlags = SoftFlags() & kCompared;

        const QString expected = Hex(ToBits(static_cast<long double>(hardware)));
        if (Hex(software.Bits()) != expected || softwareFlags != hardwareFlags) {
            QFAIL(qPrintable(QStringLiteral("%1 %2 %3: unit %4 flags %5, software %6 flags %7")
                                 .arg(Hex(a), QString(QChar(op)), Hex(b), expected)
                                 .arg(hardwareFlags)
                                 .arg(Hex(software.Bits()))
                                 .arg(softwareFlags)));
        }
    }
    qInfo("%c: %d cases agree", op, kCases);
}

void TestExtendedDiff::conversions() {
    // double -> extended, extended -> double and rounding to an integer.
    Rng rng(0xC0417);
    for (int i = 0; i < kCases; ++i) {
        const double d = InterestingDouble(rng);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile long double widened = d;
        const unsigned widenFlags = HardwareFlags();
        ClearFloatFlags<SoftExtended>();
        const SoftExtended soft(d);
        QCOMPARE(Hex(soft.Bits()), Hex(ToBits(static_cast<long double>(widened))));
        QCOMPARE(SoftFlags() & kCompared, widenFlags);

        const ExtendedBits e = InterestingExtended(rng);
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile double narrowed = static_cast<double>(HardwareFromBits(e));
        const unsigned narrowFlags = HardwareFlags();
        ClearFloatFlags<SoftExtended>();
        const auto softNarrowed = static_cast<double>(SoftExtended::FromBits(e));
        if (Hex(softNarrowed) != Hex(narrowed) || (SoftFlags() & kCompared) != narrowFlags) {
            QFAIL(qPrintable(QStringLiteral("to double %1: unit %2 flags %3, software %4 flags %5")
                                 .arg(Hex(e), Hex(narrowed))
                                 .arg(narrowFlags)
                                 .arg(Hex(softNarrowed))
                                 .arg(SoftFlags() & kCompared)));
        }

        // Integers: mostly in range, with halves to test the ties.
        ExtendedBits n = RandomExtended(rng, 16383 - 3, 16383 + 64);
        if (Below(rng, 4) == 0)
            n.mantissa &= ~std::uint64_t(0) << Below(rng, 64);
        std::feclearexcept(FE_ALL_EXCEPT);
        const long long integer = std::llrint(HardwareFromBits(n));
        const unsigned integerFlags = HardwareFlags();
        ClearFloatFlags<SoftExtended>();
        const std::int64_t softInteger = RoundToInt64(SoftExtended::FromBits(n));
        if (softInteger != integer || (SoftFlags() & kCompared) != integerFlags) {
            QFAIL(qPrintable(QStringLiteral("to integer %1: unit %2, software %3")
                                 .arg(Hex(n))
                                 .arg(integer)
                                 .arg(softInteger)));
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    qInfo("conversions: %d cases of each agree", kCases);
}

void TestExtendedDiff::parse() {
    Rng rng(0x9A25E);
    int invalid = 0;
    for (int i = 0; i < kCases; ++i) {
        const std::string text = RandomNumberText(rng);
        const char separator = Below(rng, 16) == 0 ? ',' : '.';
        const Outcome hardware =
            Run([&] { return Hex(ToBits(ParseNumberIn<long double>(text, separator))); });
        const Outcome software =
            Run([&] { return Hex(ToBits(ParseNumberIn<SoftExtended>(text, separator))); });
        if (!(hardware == software)) {
            QFAIL(qPrintable(QStringLiteral("parse \"%1\" (%2): unit %3, software %4")
                                 .arg(QString::fromStdString(text).left(200))
                                 .arg(separator)
                                 .arg(Describe(hardware), Describe(software))));
        }
        invalid += hardware.error.isEmpty() ? 0 : 1;
    }
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
    QCOMPARE(SoftFlags(), 0u);
    qInfo("parse: %d texts agree (%d of them invalid in both)", kCases, invalid);
}

void TestExtendedDiff::store() {
    Rng rng(0x5702E);
    int failures = 0;
    for (int i = 0; i < kCases; ++i) {
        const ExtendedBits bits = InterestingExtended(rng);
        const Outcome hardware =
            Run([&] { return Hex(StoreDoubleIn<long double>(HardwareFromBits(bits))); });
        const Outcome software =
            Run([&] { return Hex(StoreDoubleIn<SoftExtended>(SoftExtended::FromBits(bits))); });
        if (!(hardware == software)) {
            QFAIL(qPrintable(QStringLiteral("store %1: unit %2, software %3")
                                 .arg(Hex(bits), Describe(hardware), Describe(software))));
        }
        failures += hardware.error.isEmpty() ? 0 : 1;
    }
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
    qInfo("store: %d values agree (%d overflow in both)", kCases, failures);
}

void TestExtendedDiff::format() {
    int cases = 0;
    const auto compare = [&cases](double value) {
        const char separator = cases % 16 == 0 ? ',' : '.';
        const std::string hardware = FormatNumberIn<long double>(value, separator);
        const std::string software = FormatNumberIn<SoftExtended>(value, separator);
        ++cases;
        if (hardware != software) {
            QFAIL(qPrintable(QStringLiteral("format %1: unit %2, software %3")
                                 .arg(Hex(value), QString::fromStdString(hardware),
                                      QString::fromStdString(software))));
        }
    };
    // Beside every power of ten a double can be near, a few steps each way.
    for (int p = -324; p <= 308; ++p) {
        const double power = std::pow(10.0, p);
        double below = power;
        double above = power;
        for (int k = 0; k < 8; ++k) {
            compare(below);
            compare(-above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, HUGE_VAL);
        }
    }
    for (const double value : {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.5, 1e15, 1e16})
        compare(value);
    Rng rng(0xF0F0F);
    while (cases < kCases)
        compare(InterestingDouble(rng));
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
    qInfo("format: %d doubles agree", cases);
}

void TestExtendedDiff::arithmetic_data() {
    QTest::addColumn<char>("op");
    QTest::newRow("divide") << '/';
    QTest::newRow("multiply") << '*';
}

void TestExtendedDiff::arithmetic() {
    // The calculator's operations, failures included.
    QFETCH(char, op);
    Rng rng(0xA217 + static_cast<unsigned char>(op));
    int failures = 0;
    for (int i = 0; i < kCases; ++i) {
        const double a = InterestingDouble(rng);
        const double b = InterestingDouble(rng);
        const Outcome hardware = Run([&] {
            return Hex(op == '/' ? DivideDoublesIn<long double>(a, b)
                                 : MultiplyDoublesIn<long double>(a, b));
        });
        const Outcome software = Run([&] {
            return Hex(op == '/' ? DivideDoublesIn<SoftExtended>(a, b)
                                 : MultiplyDoublesIn<SoftExtended>(a, b));
        });
        if (!(hardware == software)) {
            QFAIL(qPrintable(QStringLiteral("%1 %2 %3: unit %4, software %5")
                                 .arg(Hex(a), QString(QChar(op)), Hex(b), Describe(hardware),
                                      Describe(software))));
        }
        failures += hardware.error.isEmpty() ? 0 : 1;
    }
    QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
    qInfo("%c: %d pairs agree (%d failing in both)", op, kCases, failures);
}

void TestExtendedDiff::nonCanonical_data() {
    QTest::addColumn<QString>("op");
    for (const char* op :
         {"+", "-", "*", "/", "==", "<", "<=", "to double", "to integer", "store", "classify"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestExtendedDiff::nonCanonical() {
    // Encodings the unit never produces, through every operation both paths
    // have: it rejects unnormals, pseudo-infinities and pseudo-NaNs as invalid
    // operands and takes pseudo-denormals for the values they denote.
    QFETCH(QString, op);
    Rng rng(0x40C4 + static_cast<unsigned>(qHash(op)));
    // Which compare instruction a compiler picks for an ordered comparison
    // decides whether a quiet NaN raises invalid; then only the answers count.
    const bool ordered = op == QLatin1String("<") || op == QLatin1String("<=");
    const auto withFlags = [](const QString& answer, unsigned flags) {
        return QStringLiteral("%1 flags %2").arg(answer).arg(flags);
    };
    const auto quietNaN = [](ExtendedBits bits) {
        return (bits.signExponent & 0x7FFF) == 0x7FFF && (bits.mantissa >> 62) == 3;
    };
    constexpr int kNonCanonicalCases = 200'000;
    for (int i = 0; i < kNonCanonicalCases; ++i) {
        ExtendedBits a = NonCanonicalExtended(rng);
        ExtendedBits b = PartnerExtended(rng);
        if (Below(rng, 2) == 0)
            std::swap(a, b);
        const long double x = HardwareFromBits(a);
        const long double y = HardwareFromBits(b);
        const SoftExtended p = SoftExtended::FromBits(a);
        const SoftExtended q = SoftExtended::FromBits(b);
        QString hardware;
        QString software;
        ClearFloatFlags<SoftExtended>();
        if (op.size() == 1 && QStringLiteral("+-*/").contains(op)) {
            const char c = op[0].toLatin1();
            volatile long double u = x;
            volatile long double v = y;
            volatile long double result = c == '*'   ? u * v
                                          : c == '/' ? u / v
                                          : c == '+' ? u + v
                                                     : u - v;
            hardware = withFlags(Hex(ToBits(static_cast<long double>(result))), HardwareFlags());
            const SoftExtended soft = c == '*'   ? p * q
                                      : c == '/' ? p / q
                                      : c == '+' ? p + q
                                                 : p - q;
            software = withFlags(Hex(soft.Bits()), SoftFlags() & kCompared);
        } else if (op == QLatin1String("==") || ordered) {
            volatile long double u = x;
            volatile long double v = y;
            volatile bool answer = op == QLatin1String("==")  ? u == v
                                   : op == QLatin1String("<") ? u < v
                                                              : u <= v;
            const unsigned hardwareFlags = HardwareFlags();
            const bool soft = op == QLatin1String("==")  ? p == q
                              : op == QLatin1String("<") ? p < q
                                                         : p <= q;
            const unsigned softFlags = SoftFlags() & kCompared;
            const bool compareFlags = !ordered || !(quietNaN(a) || quietNaN(b));
            hardware = withFlags(QString::number(answer), compareFlags ? hardwareFlags : 0);
            software = withFlags(QString::number(soft), compareFlags ? softFlags : 0);
        } else if (op == QLatin1String("to double")) {
            volatile long double u = x;
            volatile double narrowed = static_cast<double>(u);
            hardware = withFlags(Hex(narrowed), HardwareFlags());
            const auto soft = static_cast<double>(p);
            software = withFlags(Hex(soft), SoftFlags() & kCompared);
        } else if (op == QLatin1String("to integer")) {
            const long long integer = std::llrint(x);
            hardware = withFlags(QString::number(integer), HardwareFlags());
            const std::int64_t soft = RoundToInt64(p);
            software = withFlags(QString::number(soft), SoftFlags() & kCompared);
        } else if (op == QLatin1String("store")) {
            hardware = Describe(Run([&] { return Hex(StoreDoubleIn<long double>(x)); }));
            software = Describe(Run([&] { return Hex(StoreDoubleIn<SoftExtended>(p)); }));
        } else {
            // Answers only: the unit's NaN test is a comparison, which raises
            // invalid for some operands; the software one raises nothing.
            const auto classify = [](auto value, auto sign) {
                return QStringLiteral("nan %1 inf %2 sign %3 copysign %4 negated %5")
                    .arg(IsNaN(value))
                    .arg(IsInf(value))
                    .arg(SignBit(value))
                    .arg(Hex(ToBits(CopySign(value, sign))), Hex(ToBits(-value)));
            };
            hardware = classify(x, y);
            software = classify(p, q);
        }
        if (hardware != software) {
            QFAIL(qPrintable(QStringLiteral("%1 %2 %3: unit %4, software %5")
                                 .arg(Hex(a), op, Hex(b), hardware, software)));
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    qInfo("%s: %d cases agree", qPrintable(op), kNonCanonicalCases);
}

#else

class TestExtendedDiff : public QObject {
    Q_OBJECT

private slots:
    void compare() { QSKIP("long double is not the extended format here: nothing to compare"); }
};

#endif

QTEST_GUILESS_MAIN(TestExtendedDiff)
#include "tst_extended_diff.moc"
