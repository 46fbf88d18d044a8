// The compiled help file as a reader sees it: extracted with extract_chmLib,
// it holds the contents tree, the index and every page; the pages quote every
// message as the program writes it, their examples compute as the program
// does, and they repeat the README's description of the calculator.

#include "base/errors.h"
#include "calc/fparith.h"
#include "calc/numtext.h"
#include "panel/errortext.h"
#include "panel/helpmenu.h"
#include "panel/product.h"
#include "settings/inifile.h"
#include "ui/ErrorBox.h"
#include "ui/UMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

const QString kHelpFile = QStringLiteral(BELVANO_HELP_FILE);
const QString kHelpSources = QStringLiteral(BELVANO_SOURCE_DIR "/help");
const QString kReadme = QStringLiteral(BELVANO_SOURCE_DIR "/README.md");

QByteArray Run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Strict UTF-8: a page in another encoding fails here.
QString Utf8(const QByteArray& bytes, bool* ok) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    *ok = !decoder.hasError();
    return text;
}

// What a reader sees of a page: tags gone, entities decoded, each run of
// white space one space.
QString VisibleText(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    html.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html.simplified();
}

// A message box's text as the page shows it: its line break is white space.
QString Flattened(const QString& text) {
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
}

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& error) {
        return error.Message();
    }
    return "(no error)";
}

double Number(const QString& text) {
    return StoreDouble(ParseNumber(text.toStdString(), '.'));
}

} // namespace

class TestHelpFile : public QObject {
    Q_OBJECT

    QTemporaryDir extracted_;
    QStringList pageNames_;         // the HTML sources of the help
    QHash<QString, QString> pages_; // extracted page name -> its text

    QString AllText() const {
        QString all;
        for (const QString& name : pageNames_)
            all += VisibleText(pages_.value(name)) + QLatin1Char(' ');
        return all;
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(kHelpFile), qPrintable(kHelpFile));
        QVERIFY(extracted_.isValid());
        // extract_chmLib reports success even when it could not read the file,
        // so what counts is what it extracted.
        Run(QStringLiteral("extract_chmLib"), {kHelpFile, extracted_.path()});
        pageNames_ = QDir(kHelpSources).entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pageNames_.size() >= 8);
        for (const QString& name : pageNames_) {
            const QByteArray bytes = ReadAll(extracted_.filePath(name));
            QVERIFY2(!bytes.isEmpty(),
                     qPrintable(name + QStringLiteral(" missing from the help file")));
            bool ok = false;
            pages_.insert(name, Utf8(bytes, &ok));
            QVERIFY2(ok, qPrintable(name + QStringLiteral(" is not UTF-8")));
        }
    }

    // The viewer reads the contents, the index and the string table (the
    // help's title, the pages' titles) in the system's ANSI code page: all
    // ASCII, they read the same in every one. Every entry names an extracted
    // page, and every page is listed.
    void contentsAndIndex_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("listsEveryPage");
        QTest::newRow("contents") << "belvano.hhc"
                                  << "The formula, with examples" << true;
        QTest::newRow("index") << "belvano.hhk"
                               << "speed of light" << false;
        QTest::newRow("titles") << "#STRINGS"
                                << "Belvano Help" << false;
    }
    void contentsAndIndex() {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(bool, listsEveryPage);
        const QByteArray bytes = ReadAll(extracted_.filePath(file));
        QVERIFY2(!bytes.isEmpty(),
                 qPrintable(file + QStringLiteral(" missing from the help file")));
        const auto wide = std::find_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        QVERIFY2(wide == bytes.end(),
                 qPrintable(file + QStringLiteral(" is not ASCII: ") +
                            QString::fromLatin1(bytes.mid(wide - bytes.begin(), 24).toHex())));
        const QString text = QString::fromLatin1(bytes);
        if (file.startsWith(QLatin1Char('#'))) {
            QVERIFY(text.split(QLatin1Char('\0')).contains(entry));
            return;
        }
        QVERIFY(text.contains(QStringLiteral("<param name=\"Name\" value=\"") + entry +
                              QLatin1Char('"')));

        QSet<QString> listed;
        const QRegularExpression local(QStringLiteral("<param name=\"Local\" value=\"([^\"#]+)"));
        for (auto match = local.globalMatch(text); match.hasNext();)
            listed.insert(match.next().captured(1));
        QVERIFY(!listed.isEmpty());
        for (const QString& page : listed)
            QVERIFY2(pages_.contains(page), qPrintable(page));
        if (listsEveryPage) {
            for (const QString& page : pageNames_)
                QVERIFY2(listed.contains(page),
                         qPrintable(page + QStringLiteral(" not in the contents")));
        }
    }

    // Every page: declared UTF-8, Chinese first, then English, links resolved.
    void pages() {
        const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
        for (const QString& name : pageNames_) {
            const QString page = pages_.value(name);
            QVERIFY2(page.contains(QStringLiteral("charset=utf-8")), qPrintable(name));
            const qsizetype zh = page.indexOf(QStringLiteral("lang=\"zh-CN\""),
                                              page.indexOf(QStringLiteral("<body")));
            const qsizetype en = page.indexOf(QStringLiteral("lang=\"en\""));
            QVERIFY2(zh > 0 && en > zh,
                     qPrintable(name + QStringLiteral(": Chinese, then English")));
            QVERIFY2(!page.contains(QStringLiteral("@BELVANO")),
                     qPrintable(name + QStringLiteral(": a build value left unfilled")));
            for (auto match = link.globalMatch(page); match.hasNext();) {
                const QString target = match.next().captured(1);
                QVERIFY2(QFile::exists(extracted_.filePath(target)),
                         qPrintable(name + QStringLiteral(" links to ") + target));
            }
        }
    }

    // What a reader sees, in a CHM viewer and on a phone: menu names as the
    // menus show them, no stray space inside a Chinese sentence (a line break
    // between two Chinese characters renders as one), a width for phones and
    // the site's content policy in every page.
    void pagesReadCleanly() {
        const QRegularExpression mnemonic(QStringLiteral("&amp;[A-Za-z]"));
        // A Chinese character or full-width punctuation on both sides of a line break.
        const QRegularExpression brokenSentence(
            QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]\\s*\\n\\s*"
                           "[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        for (const QString& name : pageNames_) {
            const QString page = pages_.value(name);
            const auto amp = mnemonic.match(page);
            QVERIFY2(!amp.hasMatch(), qPrintable(name + QStringLiteral(": ") +
                                                 page.mid(amp.capturedStart() - 20, 40)));
            const auto broken = brokenSentence.match(page);
            QVERIFY2(!broken.hasMatch(),
                     qPrintable(name + QStringLiteral(": line break in ") + broken.captured()));
            QVERIFY2(
                page.contains(QStringLiteral(
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")),
                qPrintable(name + QStringLiteral(": no viewport")));
            QVERIFY2(
                page.contains(QStringLiteral(
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self';")),
                qPrintable(name + QStringLiteral(": no content policy")));
        }
        // The examples' results are bold where the style sheet is not read (CHM viewers).
        QVERIFY(pages_.value(QStringLiteral("formula.html"))
                    .contains(QStringLiteral("<td class=\"result\"><b>")));
    }

    // Each message as the program writes it, produced by the program's own code.
    void messages_data() {
        QTest::addColumn<QString>("message");
        const auto box = [](const std::string& message) {
            return QString::fromStdString(ErrorBoxText(message));
        };
        QTest::newRow("text that is no number") << box(MessageOf([] { ParseNumber("abc", '.'); }));
        QTest::newRow("division by zero") << box(MessageOf([] { DivideDoubles(1, 0); }));
        QTest::newRow("zero by zero") << box(MessageOf([] { DivideDoubles(0, 0); }));
        QTest::newRow("overflow") << box(MessageOf([] { MultiplyDoubles(1e200, 1e200); }));
        QTest::newRow("number beyond the range")
            << box(MessageOf([] { StoreDouble(ParseNumber("1e999", '.')); }));

        // The settings file that cannot be written, with the page's example path.
        QTemporaryDir dir;
        const std::string missing =
            dir.filePath(QStringLiteral("missing/belvano.ini")).toStdString();
        QString save = box(MessageOf([&] { WriteIniString(missing, "Setting", "bChinese", "1"); }));
        save.replace(QString::fromStdString(missing),
                     QStringLiteral("/home/li/.config/belvano/belvano.ini"));
        QTest::newRow("settings file") << save;

        QTest::newRow("error box caption") << QString::fromUtf8(product::kTitle);
        QTest::newRow("hint caption") << QString::fromUtf8(kHintCaption);
        QTest::newRow("help file")
            << QString::fromStdString(HelpFileWarning("/usr/bin/belvano.chm"));
        QTest::newRow("web page") << QString::fromStdString(WebPageWarning(product::kWebUrl));
    }
    void messages() {
        QFETCH(QString, message);
        QVERIFY(!message.contains(QStringLiteral("(no error)")));
        const QString page = VisibleText(pages_.value(QStringLiteral("messages.html")));
        QVERIFY2(page.contains(Flattened(message)), qPrintable(Flattened(message)));
    }

    // The worked examples: the two values typed give the third as shown.
    void examples() {
        const QString page = pages_.value(QStringLiteral("formula.html"));
        const QRegularExpression row(QStringLiteral(
            "<tr "
            "data-compute=\"(\\w)\">\\s*<td>[^<]*</td>\\s*<td[^>]*>(?:<b>)?([^<]*)(?:</b>)?</"
            "td>\\s*"
            "<td[^>]*>(?:<b>)?([^<]*)(?:</b>)?</td>\\s*<td[^>]*>(?:<b>)?([^<]*)(?:</b>)?</td>"));
        int rows = 0;
        for (auto match = row.globalMatch(page); match.hasNext(); ++rows) {
            const auto found = match.next();
            const QString computed = found.captured(1);
            const QString f = found.captured(2), v = found.captured(3), l = found.captured(4);
            double result = 0;
            QString shown;
            if (computed == QLatin1String("f")) {
                result = DivideDoubles(Number(v), Number(l));
                shown = f;
            } else if (computed == QLatin1String("v")) {
                result = MultiplyDoubles(Number(f), Number(l));
                shown = v;
            } else {
                result = DivideDoubles(Number(v), Number(f));
                shown = l;
            }
            QCOMPARE(QString::fromStdString(FormatNumber(result, '.')), shown);
        }
        QVERIFY(rows >= 5);
        // The 340 m/s and 0.5 m of the README are among them.
        QVERIFY(page.contains(
            QStringLiteral("<tr data-compute=\"f\"><td>计算频率f</td><td "
                           "class=\"result\"><b>680</b></td><td>340</td><td>0.5</td>")));
    }

    // The table of result formats shows what FormatNumber writes.
    void formats() {
        const QString page = pages_.value(QStringLiteral("results.html"));
        const QRegularExpression row(
            QStringLiteral("<tr data-value=\"([^\"]+)\">\\s*<td>.*?</td>\\s*<td>([^<]*)</td>"));
        int rows = 0;
        for (auto match = row.globalMatch(page); match.hasNext(); ++rows) {
            const auto found = match.next();
            const QStringList parts = found.captured(1).split(QLatin1Char('/'));
            const double value = parts.size() == 2
                                     ? DivideDoubles(Number(parts[0]), Number(parts[1]))
                                     : Number(parts[0]);
            QCOMPARE(QString::fromStdString(FormatNumber(value, '.')), found.captured(2));
        }
        QVERIFY(rows >= 5);
    }

    // The README's paragraphs marked as shared read the same in the help.
    void agreesWithReadme() {
        const QString readme = QString::fromUtf8(ReadAll(kReadme));
        const QRegularExpression shared(
            QStringLiteral(
                "<!-- shared with the help: begin -->(.*)<!-- shared with the help: end -->"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto found = shared.match(readme);
        QVERIFY2(found.hasMatch(), "README has no shared section");
        const QString help = AllText();
        int paragraphs = 0;
        for (QString paragraph :
             found.captured(1).split(QRegularExpression(QStringLiteral("\\n\\s*\\n")))) {
            paragraph = paragraph.simplified();
            if (paragraph.isEmpty() || paragraph.startsWith(QStringLiteral("![")))
                continue;
            paragraph.remove(QLatin1Char('*')).remove(QLatin1Char('`'));
            QVERIFY2(help.contains(paragraph), qPrintable(paragraph));
            ++paragraphs;
        }
        QVERIFY(paragraphs >= 2);
    }
};

QTEST_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
