/*
 * Hands argument lists straight to parseArguments, without starting a process, and checks the
 * result: options with an empty error for a good command line, or an error text for a bad one.
 * Each check takes its rows from the _data function of the same name, and Qt Test runs the body
 * once per row, fetching the columns by name.
 */
#include "tools/ruffleframes/options.h"

#include <QTest>

using ruffleframescli::parseArguments;
using Quality = oracle::RuffleFrames::Quality;

// Lets Quality travel inside a QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope.
Q_DECLARE_METATYPE(Quality)

class tst_RuffleFramesCli final : public QObject
{
    Q_OBJECT

private slots:
    void validCommandLinesAreRead_data();
    void validCommandLinesAreRead();
    void invalidCommandLinesAreRefusedWithAReason_data();
    void invalidCommandLinesAreRefusedWithAReason();
};

void tst_RuffleFramesCli::validCommandLinesAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Quality>("quality");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<QList<int>>("frames");

    // Without options the quality is High, the trace is off and the size stays QSize(), which is
    // invalid rather than 0 × 0.
    QTest::newRow("defaults") << QStringList{"a.swf", "out", "1"} << Quality::High << QSize() << false << QList<int>{1};
    // The frames keep the order and the repetition they were given in: 5, 1, 5 is neither sorted
    // nor reduced to 1, 5.
    QTest::newRow("every option, frames in any order, repeated")
        << QStringList{"--quality", "low", "--size", "640x480", "--trace", "a.swf", "out", "5", "1", "5"}
        << Quality::Low << QSize(640, 480) << true << QList<int>{5, 1, 5};
    // 1 and 8192 are both accepted as sides; with the refused 0x10 and 8193x10 further down they
    // pin both ends of the range.
    QTest::newRow("values joined with =") << QStringList{"--quality=medium", "--size=1x8192", "a.swf", "out", "2"}
                                          << Quality::Medium << QSize(1, 8192) << false << QList<int>{2};
    QTest::newRow("options after the operands")
        << QStringList{"a.swf", "out", "3", "--trace"} << Quality::High << QSize() << true << QList<int>{3};
    QTest::newRow("a movie named like an option, after --")
        << QStringList{"--", "--trace", "out", "1"} << Quality::High << QSize() << false << QList<int>{1};
}

void tst_RuffleFramesCli::validCommandLinesAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(Quality, quality);
    QFETCH(QSize, size);
    QFETCH(bool, trace);
    QFETCH(QList<int>, frames);
    const ruffleframescli::ParsedArguments parsed = parseArguments(arguments);
    // Compared first, so that a refused command line shows its reason and not a mismatch in some
    // option.
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.options.quality, quality);
    QCOMPARE(parsed.options.size, size);
    QCOMPARE(parsed.options.trace, trace);
    QCOMPARE(parsed.options.frames, frames);
    QVERIFY(!parsed.options.movie.isEmpty() && parsed.options.outDir == QLatin1String("out"));
}

void tst_RuffleFramesCli::invalidCommandLinesAreRefusedWithAReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reasonContains");

    QTest::newRow("nothing") << QStringList{} << "faltan";
    QTest::newRow("no frame") << QStringList{"a.swf", "out"} << "faltan";
    QTest::newRow("frame zero") << QStringList{"a.swf", "out", "0"} << "«0»";
    // The -- lets -3 reach the frame check as an operand instead of being taken for an option.
    QTest::newRow("negative frame") << QStringList{"a.swf", "out", "--", "-3"} << "«-3»";
    QTest::newRow("frame with letters") << QStringList{"a.swf", "out", "3a"} << "«3a»";
    // 99999999999 is above 2147483647, the largest int, and frames are held as int.
    QTest::newRow("frame too large to count") << QStringList{"a.swf", "out", "99999999999"} << "«99999999999»";
    QTest::newRow("unknown quality") << QStringList{"--quality", "best", "a.swf", "out", "1"} << "«best»";
    QTest::newRow("quality without its value") << QStringList{"a.swf", "out", "1", "--quality"} << "--quality";
    QTest::newRow("size without a height") << QStringList{"--size", "640", "a.swf", "out", "1"} << "«640»";
    // Read as width 0 and height 10, not as a hexadecimal number.
    QTest::newRow("size of zero") << QStringList{"--size", "0x10", "a.swf", "out", "1"} << "«0x10»";
    QTest::newRow("size past the canvas") << QStringList{"--size", "8193x10", "a.swf", "out", "1"} << "«8193x10»";
    QTest::newRow("unknown option") << QStringList{"--fast", "a.swf", "out", "1"} << "«--fast»";
    // The argument is a hyphen, a line break and a tab; the message must show the last two
    // escaped, as \n and \x09.
    QTest::newRow("unknown option with a line break, shown on one line")
        << QStringList{"-\n\t", "a.swf", "out", "1"} << "«-\\n\\x09»";
}

void tst_RuffleFramesCli::invalidCommandLinesAreRefusedWithAReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reasonContains);
    const QString error = parseArguments(arguments).error;
    QVERIFY2(error.contains(reasonContains), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1Char('\n')), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_RuffleFramesCli)
#include "tst_ruffleframescli.moc"
