// Hostile input through the real main window and through the number text
// conversion alone, and the process's memory over long sessions of clicks.

#include "base/errors.h"
#include "calc/fparith.h"
#include "calc/numtext.h"
#include "tests/ui/boxreader.h"
#include "tests/ui/children.h"
#include "ui/UMain.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("波动计算器Belvano");
const QString kOverflow = QStringLiteral("Floating point overflow.");
const QString kDivideByZero = QStringLiteral("Floating point division by zero.");
const QString kInvalid = QStringLiteral("Invalid floating point operation.");

QString NotValid(const QString& text) {
    return QLatin1Char('\'') + text + QStringLiteral("' is not a valid floating point value.");
}

// splitmix64: the same sequence on every platform, unlike the standard
// distributions, so a failing case can be found again from its number.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool Percent(int p) { return Below(100) < static_cast<std::size_t>(p); }

private:
    std::uint64_t state_;
};

std::string Digits(Rng& rng, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += static_cast<char>('0' + rng.Below(10));
    return s;
}

// A text that ParseNumber accepts, with the lengths and exponents that reach
// its limits: digit runs past the extended range, exponents near 500 digits
// of the cut-off and near the extended and double range ends.
std::string ValidNumber(Rng& rng) {
    std::string s(rng.Percent(10) ? rng.Below(3) : 0, ' ');
    if (rng.Percent(40))
        s += rng.Percent(50) ? '-' : '+';
    const bool longRun = rng.Percent(2);
    const std::size_t before = longRun ? 4900 + rng.Below(100) : rng.Below(20);
    s += Digits(rng, before);
    if (before == 0 || rng.Percent(50))
        s += '.' + Digits(rng, rng.Below(20));
    if (rng.Percent(60)) {
        s += rng.Percent(50) ? 'e' : 'E';
        if (rng.Percent(50))
            s += rng.Percent(50) ? '-' : '+';
        static const int kEdges[] = {0,   1,   15,   16,   300,  308,  309,  323,  324,
                                     499, 500, 4931, 4932, 4951, 4999, 5000, 5119, 5120};
        s += std::string(rng.Percent(10) ? rng.Below(8) : 0, '0');
        s += rng.Percent(50) ? std::to_string(kEdges[rng.Below(std::size(kEdges))])
                             : Digits(rng, rng.Below(6));
    }
    s += std::string(rng.Percent(10) ? rng.Below(3) : 0, ' ');
    return s;
}

double RandomDouble(Rng& rng) {
    double d = 0;
    do
        d = std::bit_cast<double>(rng.Next());
    while (!std::isfinite(d));
    return d;
}

// Mostly accepted: a text as typed, or as the window writes it.
std::string NumberText(Rng& rng) {
    return rng.Percent(50) ? ValidNumber(rng) : FormatNumber(RandomDouble(rng), '.');
}

// One random text, as bytes; the window gets them as UTF-8.
std::string RandomText(Rng& rng) {
    static const char* const kChinese[] = {"中", "文", "一", "二", "三", "十", "百", "千",
                                           "万", "零", "。", "，", "．", "１", "－", "５"};
    static const char* const kEdges[] = {
        "",        " ",      "\t1",     "1\t",          "1\n",      ".",
        "-.",      "1e",     "1E+",     "e5",           "1 2",      "1.2.3",
        "1,5",     "0x10",   "nan",     "inf",          "-0",       "1e999",
        "-1e999",  "1e4999", "1e-5000", "1e0000000499", "4.9E-324", "1.79769313486232E308",
        "2.5E-308"};
    const std::size_t kind = rng.Below(100);
    std::string s;
    if (kind < 15) { // raw bytes, NUL and invalid UTF-8 included
        for (std::size_t n = rng.Below(25); n > 0; --n)
            s += static_cast<char>(rng.Below(256));
    } else if (kind < 40) { // almost a number
        static const char kSoup[] = "0123456789.eE+- 0123456789.eE+- \t,x";
        for (std::size_t n = rng.Below(30); n > 0; --n)
            s += rng.Percent(2) ? '\0' : kSoup[rng.Below(sizeof kSoup - 1)];
    } else if (kind < 70) {
        s = ValidNumber(rng);
    } else if (kind < 85) { // what the window itself writes
        s = FormatNumber(RandomDouble(rng), '.');
    } else if (kind < 95) {
        for (std::size_t n = rng.Below(12); n > 0; --n)
            s += rng.Percent(50) ? kChinese[rng.Below(std::size(kChinese))]
                                 : std::string(1, static_cast<char>('0' + rng.Below(10)));
    } else {
        s = kEdges[rng.Below(std::size(kEdges))];
    }
    return s;
}

// A text of about a megabyte, of one of a few shapes.
std::string HugeText(Rng& rng, int shape) {
    constexpr std::size_t kSize = 1 << 20;
    switch (shape % 4) {
    case 0:
        return std::string(kSize, '9');
    case 1:
        return std::string(kSize - 1, ' ') + "1";
    case 2:
        return "0." + std::string(kSize, '0') + "1e4999";
    default: {
        std::string s;
        while (s.size() < kSize)
            s += RandomText(rng);
        return s;
    }
    }
}

// A text short enough for a failure message, control characters visible.
QString Shown(const QString& text) {
    QString out;
    for (const QChar c : text.left(40)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (text.size() > 40)
        out += QStringLiteral("…(%1 chars)").arg(text.size());
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Failures of a randomised run: all cases run, the first few are shown.
struct Failures {
    int count = 0;
    QStringList first;
    void Add(const QString& what) {
        if (++count <= 8)
            first << what;
    }
    QString Summary(int cases) const {
        return QStringLiteral("%1 of %2 cases failed:\n").arg(count).arg(cases) +
               first.join(QLatin1Char('\n'));
    }
};

// Counts the message boxes that come up; a second one for the same click is
// dismissed too, so a double report cannot stall the run.
class BoxCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(object); box && ++count > 1)
                QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

// Aborts with the case at hand when one click takes longer than any click
// may: a hang shows up as its input instead of a bare timeout.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              long seen = -1;
              auto since = std::chrono::steady_clock::now();
              while (!stop_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  const long now = progress_;
                  if (now != seen) {
                      seen = now;
                      since = std::chrono::steady_clock::now();
                  } else if (std::chrono::steady_clock::now() - since > limit) {
                      const std::lock_guard lock(mutex_);
                      std::fprintf(stderr, "hang at case %ld: %s\n", now, what_.c_str());
                      std::abort();
                  }
              }
          }) {}
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    void At(long index, const QString& what) {
        const std::lock_guard lock(mutex_);
        what_ = what.toStdString();
        progress_ = index;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> progress_{0};
    std::mutex mutex_;
    std::string what_;
    std::thread thread_;
};

const char* const kButtonNames[] = {"计算频率f", "计算速度V", "计算波长Wave"};

// What a click must give: an error box with this text, or these values.
struct Outcome {
    QString box;
    double hz = 0, v = 0, bochang = 0;
};

// A value as a field stores it, or the box it raises.
bool StoreField(const QString& text, double& value, QString& box) {
    Extended parsed = 0;
    try {
        parsed = ParseNumber(text.toStdString(), '.');
    } catch (const ConvertError&) {
        box = NotValid(text);
        return false;
    }
    value = static_cast<double>(parsed);
    if (std::isinf(value)) {
        box = kOverflow;
        return false;
    }
    return true;
}

// Fields parsed wavelength, frequency, speed; the operation done in extended
// precision and rounded to double.
Outcome Expected(const QString& hz, const QString& v, const QString& bochang, int button) {
    Outcome out;
    if (!StoreField(bochang, out.bochang, out.box) || !StoreField(hz, out.hz, out.box) ||
        !StoreField(v, out.v, out.box))
        return out;
    const auto divide = [&out](double dividend, double divisor, double& result) {
        if (divisor == 0) {
            out.box = dividend == 0 ? kInvalid : kDivideByZero;
            return;
        }
        result = static_cast<double>(static_cast<Extended>(dividend) / divisor);
    };
    switch (button) {
    case CalcF:
        divide(out.v, out.bochang, out.hz);
        break;
    case CalcV:
        out.v = static_cast<double>(static_cast<Extended>(out.hz) * out.bochang);
        break;
    default:
        divide(out.v, out.hz, out.bochang);
        break;
    }
    if (out.box.isEmpty() && (std::isinf(out.hz) || std::isinf(out.v) || std::isinf(out.bochang)))
        out.box = kOverflow;
    std::feclearexcept(FE_ALL_EXCEPT);
    return out;
}

QString Format(double value) {
    return QString::fromStdString(FormatNumber(value, '.'));
}

// The text parses and formats back to itself.
bool RoundTrips(const QString& text) {
    try {
        return Format(StoreDouble(ParseNumber(text.toStdString(), '.'))) == text;
    } catch (const AppError&) {
        return false;
    }
}

long ResidentBytes() {
    long size = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = -1;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Lets deferred deletions and other posted work finish before measuring.
long SettledResidentBytes() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return ResidentBytes();
}

QString Megabytes(long bytes) {
    return QString::number(bytes / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

// The offscreen platform warns on every message box it shows, and the font
// engine once per font for scripts the random texts bring in; thousands of
// those lines would hide everything else.
QtMessageHandler gPreviousHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")) ||
        message.contains(QLatin1String("OpenType support missing")))
        return;
    gPreviousHandler(type, context, message);
}

} // namespace

class TestRobustness : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    std::unique_ptr<TFrmMain> NewWindow() {
        auto w = std::make_unique<TFrmMain>(dir_.filePath(QStringLiteral("belvano")).toStdString());
        w->show();
        return w;
    }

private slots:
    void initTestCase() { gPreviousHandler = qInstallMessageHandler(QuietHandler); }
    void cleanupTestCase() { qInstallMessageHandler(gPreviousHandler); }

    // 10,000 random texts, three to a click (3,334 clicks), each on a random
    // button; three in five are numbers, so that about half the clicks
    // succeed. A click either rewrites all three fields with the values the
    // operation gives, or shows one error box with the right message and
    // leaves every field as it was. Each box costs a few milliseconds, which
    // is why the texts go three to a click rather than one.
    void randomTextsThroughWindow() {
        constexpr int kTexts = 10000;
        constexpr int kCases = (kTexts + 2) / 3;
        auto window = NewWindow();
        TFrmMain& w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* const edits[] = {Child<QLineEdit>(w, "EditHz"), Child<QLineEdit>(w, "EditV"),
                                    Child<QLineEdit>(w, "EditBochang")};

        BoxCounter boxes;
        qApp->installEventFilter(&boxes);
        Watchdog watchdog(std::chrono::seconds(30));
        Rng rng(20240611);
        Failures failures;
        int shown = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kCases; ++i) {
            QString before[3];
            for (int f = 0; f < 3; ++f) {
                // A few fields get a megabyte; a line edit keeps 32767 characters of it.
                const bool huge = i % 1111 == 0 && f == i / 1111 % 3;
                const std::string bytes = huge              ? HugeText(rng, i / 1111)
                                          : rng.Percent(60) ? NumberText(rng)
                                                            : RandomText(rng);
                edits[f]->setText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
                before[f] = edits[f]->text();
            }
            const int button = static_cast<int>(rng.Below(3));
            const QString what = QStringLiteral("case %1, %2, Hz %3, V %4, wave %5")
                                     .arg(i)
                                     .arg(QString::fromUtf8(kButtonNames[button]), Shown(before[0]),
                                          Shown(before[1]), Shown(before[2]));
            watchdog.At(i, what);
            const Outcome expected = Expected(before[0], before[1], before[2], button);

            boxes.count = 0;
            const BoxReading box =
                RunAndReadBox([&] { QTest::mouseClick(ButtonOf(w, button), Qt::LeftButton); });
            shown += box.shown;
            QString fault;
            if (boxes.count > 1) {
                fault = QStringLiteral("%1 boxes").arg(boxes.count);
            } else if (box.shown != !expected.box.isEmpty() || box.text != expected.box) {
                fault =
                    QStringLiteral("box %1, expected %2").arg(Shown(box.text), Shown(expected.box));
            } else if (box.shown) {
                if (box.title != kTitle || box.icon != QMessageBox::Critical)
                    fault = QStringLiteral("box title %1, icon %2").arg(box.title).arg(box.icon);
                for (int f = 0; f < 3; ++f) {
                    if (edits[f]->text() != before[f])
                        fault = QStringLiteral("field %1 changed to %2")
                                    .arg(f)
                                    .arg(Shown(edits[f]->text()));
                }
            } else {
                const double values[] = {expected.hz, expected.v, expected.bochang};
                const double stored[] = {w.Calc.dHz, w.Calc.dV, w.Calc.dBochang};
                for (int f = 0; f < 3; ++f) {
                    const QString now = edits[f]->text();
                    if (stored[f] != values[f] || now != Format(values[f]) || !RoundTrips(now))
                        fault = QStringLiteral("field %1 reads %2, expected %3")
                                    .arg(f)
                                    .arg(Shown(now), Shown(Format(values[f])));
                }
            }
            if (!fault.isEmpty())
                failures.Add(what + QStringLiteral(": ") + fault);
        }
        qApp->removeEventFilter(&boxes);
        qInfo("%d clicks (%d texts), %d error boxes, %lld ms", kCases, kTexts, shown,
              clock.elapsed());
        QVERIFY2(failures.count == 0, qPrintable(failures.Summary(kCases)));
        // Both outcomes are well represented.
        QVERIFY(shown > kCases / 4 && kCases - shown > kCases / 4);
    }

    // The boxes for texts holding NUL characters quote the whole field.
    void nulInField_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("inside") << QStringLiteral("12") + QChar(0) + QStringLiteral("34");
        QTest::newRow("first") << QChar(0) + QStringLiteral("1");
        QTest::newRow("last") << QStringLiteral("1") + QChar(0);
    }
    void nulInField() {
        QFETCH(QString, text);
        auto window = NewWindow();
        TFrmMain& w = *window;
        Child<QLineEdit>(w, "EditHz")->setText(QStringLiteral("1"));
        Child<QLineEdit>(w, "EditV")->setText(QStringLiteral("1"));
        QGuiApplication::clipboard()->setText(text);
        Child<QLineEdit>(w, "EditBochang")->clear();
        Child<QLineEdit>(w, "EditBochang")->paste();
        QCOMPARE(Child<QLineEdit>(w, "EditBochang")->text(), text);
        const BoxReading box = RunAndReadBox(
            [&] { QTest::mouseClick(Child<QPushButton>(w, "BtnCalcF"), Qt::LeftButton); });
        QVERIFY(box.shown);
        QCOMPARE(box.text, NotValid(text));
    }

    // A million random texts through the conversion alone: a rejected text is
    // quoted in full, an accepted one is finite, no flag stays raised, and
    // every stored value formats to a text that reads back to the same text.
    void randomTextsThroughParser() {
        constexpr int kTexts = 1000000;
        constexpr int kHuge = 4;
        Rng rng(77031);
        Failures failures;
        int accepted = 0, stored = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kTexts + kHuge; ++i) {
            const std::string text = i < kTexts ? RandomText(rng) : HugeText(rng, i - kTexts);
            // Named only when it fails: a million names would cost more than the parsing.
            const auto what = [&] {
                return QStringLiteral("text %1 %2")
                    .arg(i)
                    .arg(Shown(QString::fromUtf8(text.data(), qsizetype(text.size()))));
            };
            Extended value = 0;
            try {
                value = ParseNumber(text, '.');
            } catch (const ConvertError& error) {
                // what() is a C string: it ends at the text's first NUL.
                std::string message = "'" + text + "' is not a valid floating point value";
                message.resize(std::min(message.size(), message.find('\0')));
                if (error.what() != message)
                    failures.Add(what() + QStringLiteral(": message ") + error.what());
                if (std::fetestexcept(FE_ALL_EXCEPT))
                    failures.Add(what() + QStringLiteral(": flags left raised on error"));
                continue;
            } catch (const std::exception& error) {
                failures.Add(what() + QStringLiteral(": threw ") + error.what());
                continue;
            }
            ++accepted;
            if (std::fetestexcept(FE_ALL_EXCEPT))
                failures.Add(what() + QStringLiteral(": flags left raised"));
            if (IsInf(value) || IsNaN(value))
                failures.Add(what() + QStringLiteral(": not finite"));
            double d = 0;
            try {
                d = StoreDouble(value);
            } catch (const FloatOverflow&) {
                if (value <= DBL_MAX && value >= -DBL_MAX)
                    failures.Add(what() + QStringLiteral(": overflow inside the double range"));
                continue;
            }
            ++stored;
            try {
                const std::string shown = FormatNumber(d, '.');
                const std::string again = FormatNumber(StoreDouble(ParseNumber(shown, '.')), '.');
                if (again != shown)
                    failures.Add(what() + QStringLiteral(": %1 reads back as %2")
                                              .arg(QString::fromStdString(shown),
                                                   QString::fromStdString(again)));
            } catch (const std::exception& error) {
                failures.Add(what() + QStringLiteral(": round trip threw ") + error.what());
            }
        }
        qInfo("%d texts (%d of a megabyte), %d accepted, %d stored, %lld ms", kTexts + kHuge, kHuge,
              accepted, stored, clock.elapsed());
        QVERIFY2(failures.count == 0, qPrintable(failures.Summary(kTexts + kHuge)));
        // The generator reaches every path.
        QVERIFY(accepted > kTexts / 4 && accepted - stored > 1000 && stored > kTexts / 4);
    }

    // 100,000 successful clicks after a warm-up of 1,000 leave the resident
    // size where it was.
    void memoryFlatOverValidClicks() {
        auto window = NewWindow();
        TFrmMain& w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* const edits[] = {Child<QLineEdit>(w, "EditHz"), Child<QLineEdit>(w, "EditV"),
                                    Child<QLineEdit>(w, "EditBochang")};
        // Non-zero values far from both ends of the double range never fail.
        Rng rng(5);
        std::vector<QString> pool;
        for (int i = 0; i < 3000; ++i) {
            const double mantissa = 1 + static_cast<double>(rng.Below(1000000)) / 1e5;
            const double sign = rng.Percent(50) ? -1 : 1;
            pool.push_back(Format(sign * mantissa * std::pow(10.0, int(rng.Below(101)) - 50)));
        }
        int boxes = 0;
        const auto click = [&](int i) {
            for (int f = 0; f < 3; ++f)
                edits[f]->setText(pool[(3 * i + f) % pool.size()]);
            boxes += RunAndReadBox([&] { ButtonOf(w, i % 3)->click(); }).shown;
            // The window repaints now and then, as it would between a user's clicks.
            if (i % 100 == 0)
                QCoreApplication::processEvents();
        };
        for (int i = 0; i < 1000; ++i)
            click(i);
        const long before = SettledResidentBytes();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 100000; ++i)
            click(i);
        const long after = SettledResidentBytes();
        qInfo("valid clicks: RSS after 1,000 %s, after 100,000 more %s (%+ld KB), %lld ms",
              qPrintable(Megabytes(before)), qPrintable(Megabytes(after)), (after - before) / 1024,
              clock.elapsed());
        QCOMPARE(boxes, 0);
        QVERIFY(before > 0);
        QVERIFY2(after - before < 2 * 1048576, qPrintable(Megabytes(after - before)));
    }

    // 2,000 failing clicks, each with its error box, after a warm-up of 200.
    void memoryFlatOverFailingClicks() {
        auto window = NewWindow();
        TFrmMain& w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Bad text, division by zero, zero by zero, overflow, in turn.
        static const char* const kFailing[][3] = {
            {"1", "1", "abc"}, {"1", "1", "0"}, {"0", "0", "1"}, {"1e200", "1", "1e200"}};
        const int buttonFor[] = {CalcF, CalcF, CalcWave, CalcV};
        int boxes = 0;
        Rng rng(9);
        const auto click = [&](int i) {
            const int kind = i % 4;
            Child<QLineEdit>(w, "EditHz")->setText(QString::fromUtf8(kFailing[kind][0]));
            Child<QLineEdit>(w, "EditV")->setText(QString::fromUtf8(kFailing[kind][1]));
            // Bad texts vary, so every box has a message of its own.
            Child<QLineEdit>(w, "EditBochang")
                ->setText(kind == 0 ? QStringLiteral("abc%1").arg(rng.Next())
                                    : QString::fromUtf8(kFailing[kind][2]));
            boxes += RunAndReadBox([&] {
                         QTest::mouseClick(ButtonOf(w, buttonFor[kind]), Qt::LeftButton);
                     }).shown;
        };
        for (int i = 0; i < 200; ++i)
            click(i);
        const long before = SettledResidentBytes();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 2000; ++i)
            click(i);
        const long after = SettledResidentBytes();
        qInfo("failing clicks: RSS after 200, %s, after 2,000 more %s (%+ld KB), %lld ms",
              qPrintable(Megabytes(before)), qPrintable(Megabytes(after)), (after - before) / 1024,
              clock.elapsed());
        QCOMPARE(boxes, 2200);
        QVERIFY2(after - before < 2 * 1048576, qPrintable(Megabytes(after - before)));
    }
};

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
