/*
 * Checks three conversions of ActionScript 1 numbers: a double to its printed text, text to a
 * double for a given SWF version, and a double to 32-bit integers. Each check is a table of rows
 * and a short test body that reads one row, calls the avm1 function and compares. The rows share
 * no state, so a case can be added or moved without touching the others.
 */
#include "avm1/value.h"

#include <QTest>

#include <cmath>
#include <limits>

// Numbers as Flash prints and reads them; the printed forms are what movies show in text fields and traces.
class tst_Avm1Values final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first, then runs the slot of the same name once
    // per row it added, so the two names must stay paired.
    void numbersPrintAsFlashPrintsThem_data();
    void numbersPrintAsFlashPrintsThem();
    void textReadsAsANumberByVersion_data();
    void textReadsAsANumberByVersion();
    void integerConversionsWrap_data();
    void integerConversionsWrap();
};

void tst_Avm1Values::numbersPrintAsFlashPrintsThem_data()
{
    // QFETCH looks a column up by this name and checks its type, so both must match the test body.
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("printed");

    // The expected forms hold at most fifteen significant digits: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and prints as 0.3. Exponent form starts at 1e15 for large numbers and
    // below 1e-5 for small ones.
    const double max = std::numeric_limits<double>::max();
    // clang-format off
    const std::pair<double, const char *> rows[] = {
        {0.0, "0"}, {-0.0, "0"}, {1.0, "1"}, {1.4, "1.4"}, {-990.123, "-990.123"},
        {std::nan(""), "NaN"}, {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {2147483648.0, "2147483648"},
        {9.9999e14, "999990000000000"}, {-9.9999e14, "-999990000000000"}, {1e15, "1e+15"}, {-1e15, "-1e+15"},
        {1e21, "1e+21"}, {1e-5, "0.00001"}, {-1e-5, "-0.00001"}, {0.999e-5, "9.99e-6"}, {-0.999e-5, "-9.99e-6"},
        {0.19999999999999996, "0.2"}, {100000.12345678912, "100000.123456789"},
        {0.8000000000000005, "0.800000000000001"}, {0.8300000000000005, "0.83"},
        {max, "1.79769313486231e+308"}, {-max, "-1.79769313486231e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072e-308"}, {5e-324, "4.94065645841247e-324"},
        {9.999999999999999, "10"}, {-9.999999999999999, "-10"},
        // Flash loses the carry of a rounded-up exponent form; Ruffle copies that and so do we.
        {9999999999999996.0, "1e+16"}, {-9999999999999996.0, "-e+16"},
        {0.000009999999999999996, "1e-5"}, {-0.000009999999999999996, "-10e-6"},
        {0.00009999999999999996, "0.0001"}, {-0.00009999999999999996, "-0.0001"},
    };
    // clang-format on
    for (const auto &[number, printed] : rows)
        QTest::newRow(printed) << number << QString::fromLatin1(printed);
}

void tst_Avm1Values::numbersPrintAsFlashPrintsThem()
{
    QFETCH(double, number);
    QFETCH(QString, printed);
    QCOMPARE(avm1::numberToString(number), printed);
}

void tst_Avm1Values::textReadsAsANumberByVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<double>("number");

    const double nan = std::nan("");
    QTest::newRow("decimal") << "12.5" << 8 << 12.5;
    QTest::newRow("leading blanks") << " \t\n42" << 8 << 42.0;
    QTest::newRow("exponent") << "1.5e3" << 8 << 1500.0;
    // The same text "12px" gives NaN in version 5 and 12 in version 4, where reading stops at the
    // first character that doesn't fit.
    QTest::newRow("trailing junk is NaN from SWF 5") << "12px" << 5 << nan;
    QTest::newRow("trailing junk reads the prefix in SWF 4") << "12px" << 4 << 12.0;
    QTest::newRow("no number is 0 in SWF 4") << "abc" << 4 << 0.0;
    QTest::newRow("empty text") << "" << 8 << nan;
    QTest::newRow("hex from SWF 6") << "0x1A" << 6 << 26.0;
    // 0xFFFFFFFF is 4294967295, and taking off 2^32 leaves -1.
    QTest::newRow("hex wraps to 32 bits") << "0xFFFFFFFF" << 8 << -1.0;
    QTest::newRow("hex is junk in SWF 5") << "0x1A" << 5 << nan;
    // Octal 017 is 1 * 8 + 7 = 15.
    QTest::newRow("octal from SWF 6") << "017" << 6 << 15.0;
    QTest::newRow("negative octal") << "-017" << 6 << -15.0;
    QTest::newRow("not octal with an 8") << "018" << 6 << 18.0;
    QTest::newRow("leading zeros in SWF 5 are decimal") << "017" << 5 << 17.0;
    // The blank moves the zero off the first position, so the digits read as decimal 10 and not as
    // octal 8.
    QTest::newRow("octal only at the very start") << " 010" << 6 << 10.0;
    QTest::newRow("signed octal after a blank is decimal") << " -010" << 7 << -10.0;
    QTest::newRow("hex only at the very start") << " 0x10" << 6 << nan;
    QTest::newRow("the word Infinity is not a number") << "Infinity" << 8 << nan;
}

void tst_Avm1Values::textReadsAsANumberByVersion()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(double, number);
    const double read = avm1::stringToNumber(text, version);
    // NaN is unequal to itself, so an expected NaN is tested by its kind and not by value.
    if (std::isnan(number))
        QVERIFY2(std::isnan(read), qPrintable(QString::number(read)));
    else
        QCOMPARE(read, number);
}

void tst_Avm1Values::integerConversionsWrap_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<qint32>("int32");
    QTest::addColumn<quint32>("uint32");

    QTest::newRow("fraction") << 123.9 << 123 << 123u;
    QTest::newRow("minus one") << -1.0 << -1 << 4294967295u;
    // The fraction is cut first, then 4294968295 - 4294967296 leaves 999.
    QTest::newRow("past 32 bits") << 4294968295.9 << 999 << 999u;
    // 2147484648 fits in 32 unsigned bits, but as a signed number it is 2147484648 - 4294967296 =
    // -2147482648.
    QTest::newRow("past int32") << 2147484648.3 << -2147482648 << 2147484648u;
    QTest::newRow("NaN") << std::nan("") << 0 << 0u;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0 << 0u;
}

void tst_Avm1Values::integerConversionsWrap()
{
    QFETCH(double, number);
    QFETCH(qint32, int32);
    QFETCH(quint32, uint32);
    // One number goes through both conversions, whose results may differ only by 2^32, as -1 and
    // 4294967295 do.
    QCOMPARE(avm1::toInt32(number), int32);
    QCOMPARE(avm1::toUint32(number), uint32);
}

QTEST_GUILESS_MAIN(tst_Avm1Values)
#include "tst_avm1values.moc"
