/*
 * Gives parseOptions lists of arguments, without the program name, and checks the options it fills
 * in or the reason it refuses them. Rows come from the _data slots and reach the slot of the same
 * name through QFETCH, which looks columns up by name and type. Valid lines, the options for
 * Ruffle, refusals and help are tested apart, so each table has only the columns it needs. The
 * operands are the movie, the output folder and then one or more frame numbers.
 */
#include "tools/swfframes/options.h"

#include <QTest>

using swfframes::Engine;
using swfframes::parseOptions;
using Quality = playback::Quality;

// Lets Engine values be stored in a test data column.
Q_DECLARE_METATYPE(Engine)

class tst_SwfFramesOptions final : public QObject
{
    Q_OBJECT

private slots:
    void validCommandLinesAreRead_data();
    void validCommandLinesAreRead();
    void rufflesOptionsAreRead_data();
    void rufflesOptionsAreRead();
    void invalidCommandLinesAreRefusedWithAReason_data();
    void invalidCommandLinesAreRefusedWithAReason();
    void helpNeedsNoOperands_data();
    void helpNeedsNoOperands();
};

void tst_SwfFramesOptions::validCommandLinesAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Quality>("quality");
    // An invalid QSize() in this column means that no size was given.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<std::vector<int>>("frames");

    QTest::newRow("defaults") << QStringList{"a.swf", "out", "1"} << Engine::Auto << Quality::High << QSize() << false
                              << std::vector<int>{1};
    // The frames keep the order and the repeats of the command line: 5, 1, 5 is neither sorted nor
    // reduced to 1, 5.
    QTest::newRow("every option, frames in any order, repeated")
        << QStringList{"--engine", "ruffle", "--quality", "low", "--size", "640x480",
                       "--trace",  "a.swf",  "out",       "5",   "1",      "5"}
        << Engine::Ruffle << Quality::Low << QSize(640, 480) << true << std::vector<int>{5, 1, 5};
    // The size also tries the limits: 1 is the smallest side, and 8192 passes where 8193 is
    // refused below.
    QTest::newRow("values joined with =")
        << QStringList{"--engine=native", "--quality=medium", "--size=1x8192", "a.swf", "out", "2"} << Engine::Native
        << Quality::Medium << QSize(1, 8192) << false << std::vector<int>{2};
    // Options are recognised after the operands too, so --trace is not taken for a frame number.
    QTest::newRow("options after the operands") << QStringList{"a.swf", "out", "3", "--trace"} << Engine::Auto
                                                << Quality::High << QSize() << true << std::vector<int>{3};
    // After -- the text --trace is the movie's name, so the trace option must stay off.
    QTest::newRow("a movie named like an option, after --") << QStringList{"--", "--trace", "out", "1"} << Engine::Auto
                                                            << Quality::High << QSize() << false << std::vector<int>{1};
}

void tst_SwfFramesOptions::validCommandLinesAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(Engine, engine);
    QFETCH(Quality, quality);
    QFETCH(QSize, size);
    QFETCH(bool, trace);
    QFETCH(std::vector<int>, frames);
    const swfframes::ParsedOptions parsed = parseOptions(arguments);
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.options.engine, engine);
    QCOMPARE(parsed.options.quality, quality);
    // The size is optional. QSize() is -1 by -1, which no accepted size can equal, so a missing
    // size cannot pass for a given one.
    QCOMPARE(parsed.options.size.value_or(QSize()), size);
    QCOMPARE(parsed.options.trace, trace);
    QCOMPARE(parsed.options.frames, frames);
    // The movie differs between rows and is only checked for being there; the output folder is out
    // in every row.
    QVERIFY(!parsed.options.moviePath.isEmpty() && parsed.options.outDir == QLatin1String("out"));
}

void tst_SwfFramesOptions::rufflesOptionsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("logFetch");
    QTest::addColumn<bool>("webgl");
    QTest::addColumn<bool>("fileAddress");
    // 0 stands for no version given; it cannot clash with a real value, since 0 on the command
    // line is refused.
    QTest::addColumn<int>("playerVersion");

    QTest::newRow("none") << QStringList{"a.swf", "out", "1"} << false << false << false << 0;
    // The three switches take no value, while --player-version takes the next argument, so 10 must
    // not be read as the movie.
    QTest::newRow("all, as the conformance runner gives them")
        << QStringList{"--log-fetch", "--webgl", "--file-address", "--player-version", "10", "a.swf", "out", "1"}
        << true << true << true << 10;
    // Each switch is set on its own: --webgl leaves the other two off.
    QTest::newRow("one, after the operands")
        << QStringList{"a.swf", "out", "1", "--webgl"} << false << true << false << 0;
    QTest::newRow("version joined with =")
        << QStringList{"--player-version=9", "a.swf", "out", "1"} << false << false << false << 9;
}

void tst_SwfFramesOptions::rufflesOptionsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, logFetch);
    QFETCH(bool, webgl);
    QFETCH(bool, fileAddress);
    QFETCH(int, playerVersion);
    const swfframes::ParsedOptions parsed = parseOptions(arguments);
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.options.logFetch, logFetch);
    QCOMPARE(parsed.options.webgl, webgl);
    QCOMPARE(parsed.options.fileAddress, fileAddress);
    QCOMPARE(parsed.options.playerVersion, playerVersion);
}

void tst_SwfFramesOptions::invalidCommandLinesAreRefusedWithAReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Mostly the refused value in quotes, so that the user can see which argument was wrong.
    QTest::addColumn<QString>("reasonContains");

    QTest::newRow("nothing") << QStringList{} << "usage";
    // A movie and a folder are not enough; at least one frame is required.
    QTest::newRow("no frame") << QStringList{"a.swf", "out"} << "usage";
    QTest::newRow("frame zero") << QStringList{"a.swf", "out", "0"} << "\"0\"";
    // The -- is needed for -3 to arrive as a frame number instead of an unknown option.
    QTest::newRow("negative frame") << QStringList{"a.swf", "out", "--", "-3"} << "\"-3\"";
    QTest::newRow("frame with letters") << QStringList{"a.swf", "out", "3a"} << "\"3a\"";
    // Does not fit in a 32-bit int: it must be refused, not cut down to some other frame.
    QTest::newRow("frame too large to count") << QStringList{"a.swf", "out", "99999999999"} << "\"99999999999\"";
    QTest::newRow("unknown engine") << QStringList{"a.swf", "out", "1", "--engine=flash"} << "\"flash\"";
    QTest::newRow("unknown quality") << QStringList{"--quality", "best", "a.swf", "out", "1"} << "\"best\"";
    // Last on the line, so there is no argument left to serve as its value; the reason names the
    // option instead.
    QTest::newRow("quality without its value") << QStringList{"a.swf", "out", "1", "--quality"} << "--quality";
    QTest::newRow("size without a height") << QStringList{"--size", "640", "a.swf", "out", "1"} << "\"640\"";
    QTest::newRow("size of zero") << QStringList{"--size", "0x10", "a.swf", "out", "1"} << "\"0x10\"";
    QTest::newRow("size past the canvas") << QStringList{"--size", "8193x10", "a.swf", "out", "1"} << "\"8193x10\"";
    QTest::newRow("input without its file") << QStringList{"a.swf", "out", "1", "--input"} << "--input";
    // Here a value is present but empty, which is refused like a missing one.
    QTest::newRow("input of an empty name") << QStringList{"--input=", "a.swf", "out", "1"} << "--input";
    QTest::newRow("player version zero") << QStringList{"--player-version", "0", "a.swf", "out", "1"} << "\"0\"";
    // The upper edge of the range: 100 is the first version refused.
    QTest::newRow("player version past 99") << QStringList{"--player-version=100", "a.swf", "out", "1"} << "\"100\"";
    QTest::newRow("player version without its value")
        << QStringList{"a.swf", "out", "1", "--player-version"} << "--player-version";
    QTest::newRow("unknown option") << QStringList{"--fast", "a.swf", "out", "1"} << "\"--fast\"";
    // The argument holds a real line break and a tab. The reason must show them as the visible
    // characters \n and \x09.
    QTest::newRow("unknown option with a line break, shown on one line")
        << QStringList{"-\n\t", "a.swf", "out", "1"} << "\"-\\n\\x09\"";
}

void tst_SwfFramesOptions::invalidCommandLinesAreRefusedWithAReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reasonContains);
    const QString error = parseOptions(arguments).error;
    // The second argument prints the whole reason when the check fails.
    QVERIFY2(error.contains(reasonContains), qPrintable(error));
    // Guards the escaping for every row: a raw line break would split the message over two lines.
    QVERIFY2(!error.contains(QLatin1Char('\n')), qPrintable(error));
}

void tst_SwfFramesOptions::helpNeedsNoOperands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("alone") << QStringList{"--help"};
    // Frame 0 alone would be refused, so this row shows that a request for help wins over a bad
    // operand, even when it comes later.
    QTest::newRow("short, after a bad frame") << QStringList{"a.swf", "out", "0", "-h"};
}

void tst_SwfFramesOptions::helpNeedsNoOperands()
{
    QFETCH(QStringList, arguments);
    const swfframes::ParsedOptions parsed = parseOptions(arguments);
    // Help must not come with an error, though the first row has no operands at all.
    QCOMPARE(parsed.error, QString());
    QVERIFY(parsed.options.help);
}

QTEST_GUILESS_MAIN(tst_SwfFramesOptions)
#include "tst_swfframesoptions.moc"
