// Runs the vectors written by tools/numtext_model.py through numtext_driver
// and compares every answer with the model's.

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

struct Exchange {
    QList<QByteArray> answers;
    QString failure; // empty when the driver ran and exited normally
};

// Sends the requests in one go and collects one answer line per request.
// The driver is this build's, unless the environment names another build of
// it: NUMTEXT_DRIVER_PROGRAM with one NUMTEXT_DRIVER_ARGUMENT, as
// `node numtext_driver.js` for the WebAssembly one.
Exchange RunDriver(const QList<QByteArray>& requests) {
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString program = qEnvironmentVariable("NUMTEXT_DRIVER_PROGRAM");
    if (program.isEmpty())
        driver.start(QStringLiteral(NUMTEXT_DRIVER), {});
    else
        driver.start(program, {qEnvironmentVariable("NUMTEXT_DRIVER_ARGUMENT")});
    if (!driver.waitForStarted())
        return {{}, QStringLiteral("driver did not start: ") + driver.errorString()};
    for (const QByteArray& request : requests) {
        driver.write(request);
        driver.write("\n");
    }
    driver.closeWriteChannel();
    if (!driver.waitForFinished(120000))
        return {{}, QStringLiteral("driver did not finish: ") + driver.errorString()};
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0)
        return {{},
                QStringLiteral("driver crashed or failed, exit code %1").arg(driver.exitCode())};
    QByteArray output = driver.readAllStandardOutput();
    if (!output.endsWith('\n'))
        return {{}, QStringLiteral("last answer line is not terminated")};
    output.chop(1);
    return {output.split('\n'), {}};
}

QByteArray Shorten(const QByteArray& line) {
    return line.size() <= 120
               ? line
               : line.left(100) + "... (" + QByteArray::number(line.size()) + " bytes)";
}

} // namespace

class TestNumtextVectors : public QObject {
    Q_OBJECT

private slots:
    void protocol_data();
    void protocol();
    void modelVectors();
};

void TestNumtextVectors::protocol_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("parse") << QByteArray("parse . 0.5") << QByteArray("ok 3ffe8000000000000000");
    QTest::newRow("parse keeps spaces")
        << QByteArray("parse .  ") << QByteArray("error ' ' is not a valid floating point value");
    QTest::newRow("parse empty text")
        << QByteArray("parse . ") << QByteArray("error '' is not a valid floating point value");
    QTest::newRow("format") << QByteArray("format . 3fe0000000000000") << QByteArray("ok 0.5");
    QTest::newRow("store") << QByteArray("store 3ffe8000000000000000")
                           << QByteArray("ok 3fe0000000000000");
    QTest::newRow("div") << QByteArray("div 4075400000000000 3fe0000000000000")
                         << QByteArray("ok 4085400000000000");
    QTest::newRow("mul") << QByteArray("mul 4075400000000000 3fe0000000000000")
                         << QByteArray("ok 4065400000000000");
    QTest::newRow("unknown verb") << QByteArray("add 1 2") << QByteArray("error bad request");
    QTest::newRow("empty line") << QByteArray("") << QByteArray("error bad request");
    QTest::newRow("parse without text") << QByteArray("parse .") << QByteArray("error bad request");
    QTest::newRow("short hex") << QByteArray("format . 3fe") << QByteArray("error bad request");
    QTest::newRow("not hex") << QByteArray("store 3ffe800000000000000g")
                             << QByteArray("error bad request");
    QTest::newRow("one operand") << QByteArray("div 3fe0000000000000")
                                 << QByteArray("error bad request");
}

void TestNumtextVectors::protocol() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    // A following request proves the driver kept answering line by line.
    const Exchange exchange = RunDriver({request, "parse . 1"});
    QVERIFY2(exchange.failure.isEmpty(), qPrintable(exchange.failure));
    QCOMPARE(exchange.answers.size(), 2);
    QCOMPARE(exchange.answers[0], answer);
    QCOMPARE(exchange.answers[1], QByteArray("ok 3fff8000000000000000"));
}

void TestNumtextVectors::modelVectors() {
    QFile file(QStringLiteral(NUMTEXT_VECTORS));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QByteArray> requests, expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith('#'))
            continue;
        QVERIFY2(i + 1 < lines.size(), "request without an answer at the end of the file");
        requests << lines[i];
        expected << lines[++i];
    }
    QVERIFY2(requests.size() > 1000, "vector file looks truncated");

    const Exchange exchange = RunDriver(requests);
    QVERIFY2(exchange.failure.isEmpty(), qPrintable(exchange.failure));
    QCOMPARE(exchange.answers.size(), requests.size());

    QByteArray report;
    int mismatches = 0;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (exchange.answers[i] == expected[i])
            continue;
        if (++mismatches <= 8) {
            report += "\n  request:  " + Shorten(requests[i]) +
                      "\n  expected: " + Shorten(expected[i]) +
                      "\n  actual:   " + Shorten(exchange.answers[i]);
        }
    }
    qInfo("%lld requests through %s", static_cast<long long>(requests.size()),
          qPrintable(
              qEnvironmentVariable("NUMTEXT_DRIVER_ARGUMENT", QStringLiteral(NUMTEXT_DRIVER))));
    if (mismatches != 0) {
        QFAIL(qPrintable(QStringLiteral("%1 of %2 answers differ from the model:")
                             .arg(mismatches)
                             .arg(requests.size()) +
                         QString::fromUtf8(report)));
    }
}

QTEST_GUILESS_MAIN(TestNumtextVectors)
#include "tst_numtext_vectors.moc"
