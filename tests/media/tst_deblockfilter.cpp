/*
 * Checks a filter that smooths the edges between 8 x 8 blocks in planes of 8-bit samples. Short
 * hand-worked lines pin down the arithmetic and its rounding, and SHA-1 digests pin down whole
 * planes. Other tests check which samples may change at all and that filtering a range of rows
 * gives the same as filtering the whole plane. The larger planes come from seeded random
 * generators, so they are the same on each run and the digests hold only while the generating code
 * keeps its order of draws.
 */
#include "media/deblockfilter.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

using media::DeblockFilter;

namespace {

using Line = std::array<int, 4>;

struct Plane
{
    int width;
    int height;
    std::vector<uint8_t> samples;

    uint8_t &at(int x, int y) { return samples[size_t(y * width + x)]; }
};

// A plane whose only edge is the vertical one at x = 8, the same line of four on every row.
Plane verticalEdge(const Line &line, int rows)
{
    // Ten columns are the fewest that give the edge at x = 8 two samples on each side. Columns 0
    // to 6 take line[0], and columns 7, 8 and 9 the other three values. Up to nine rows there is
    // no horizontal edge to filter, as one at y = 8 would need row 9.
    Plane plane{10, rows, std::vector<uint8_t>(size_t(10 * rows))};
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 10; ++x)
            plane.at(x, y) = uint8_t(x < 7 ? line[0] : line[size_t(x - 6)]);
    }
    return plane;
}

Line lineAt(Plane &plane, int y) { return {plane.at(6, y), plane.at(7, y), plane.at(8, y), plane.at(9, y)}; }

// Flat 8 x 8 blocks of random levels with noise of up to `spread` on each sample.
std::vector<uint8_t> blockyPlane(int stride, int height, int spread, quint32 seed)
{
    std::vector<uint8_t> samples(size_t(stride * height));
    QRandomGenerator random(seed);
    // The extra block covers a stride that isn't a multiple of 8: 23 / 8 + 1 gives 3 blocks.
    const int blocksAcross = stride / 8 + 1;
    std::vector<int> levels(size_t(blocksAcross * (height / 8 + 1)));
    // The levels are drawn before the noise, which then goes row by row with the padding included.
    // The stored digests depend on this order.
    for (int &level : levels)
        level = int(random.bounded(256));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            const int level = levels[size_t(y / 8 * blocksAcross + x / 8)];
            // With a spread of 2, bounded(5) gives 0 to 4, hence noise from -2 to 2.
            const int noise = int(random.bounded(2 * spread + 1)) - spread;
            samples[size_t(y * stride + x)] = uint8_t(std::clamp(level + noise, 0, 255));
        }
    }
    return samples;
}

} // namespace

class tst_DeblockFilter final : public QObject
{
    Q_OBJECT

private slots:
    void edgesAreSmoothedByStrength_data();
    void edgesAreSmoothedByStrength();
    void negativeStepsRoundAsTheReferenceDoes();
    void wholePlanesFilterAsTheLineByLineFilterDid_data();
    void wholePlanesFilterAsTheLineByLineFilterDid();
    void onlyTheSamplesNextToBlockEdgesChange_data();
    void onlyTheSamplesNextToBlockEdgesChange();
    void filteredRowsMatchTheWholePlane_data();
    void filteredRowsMatchTheWholePlane();
    void strengthFollowsTheQuantizer_data();
    void strengthFollowsTheQuantizer();
};

void tst_DeblockFilter::edgesAreSmoothedByStrength_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<int>("strength");
    QTest::addColumn<Line>("expected");
    // The step is (a - 4b + 4c - d) / 8, here 12 / 8, taken as 1: the inner two samples move 1
    // towards each other and the outer two stay.
    QTest::newRow("a small step is smoothed") << Line{0, 0, 4, 4} << 1 << Line{0, 1, 3, 4};
    QTest::newRow("a step too large for the strength stays") << Line{0, 0, 8, 8} << 1 << Line{0, 0, 8, 8};
    // The step is 24 / 8 = 3. At strength 1 that is too much and nothing moves; at strength 3 the
    // inner samples move by 3 and the outer ones by 1.
    QTest::newRow("the same step at a higher strength") << Line{0, 0, 8, 8} << 3 << Line{1, 3, 5, 7};
    QTest::newRow("a real edge stays at any strength") << Line{0, 0, 100, 100} << 12 << Line{0, 0, 100, 100};
    QTest::newRow("flat stays flat") << Line{50, 50, 50, 50} << 12 << Line{50, 50, 50, 50};
    QTest::newRow("strength 0 changes nothing") << Line{0, 0, 4, 4} << 0 << Line{0, 0, 4, 4};
    // The step of -1.5 counts as -1 in a single row, so 255 drops to 254 and 251 rises to 252.
    QTest::newRow("results stay within a byte") << Line{255, 255, 251, 251} << 4 << Line{255, 254, 252, 251};
}

void tst_DeblockFilter::edgesAreSmoothedByStrength()
{
    QFETCH(Line, line);
    QFETCH(int, strength);
    QFETCH(Line, expected);
    Plane plane = verticalEdge(line, 1);
    DeblockFilter::apply(plane.samples.data(), plane.width, plane.width, plane.height, strength);
    QCOMPARE(lineAt(plane, 0), expected);
}

// (8, 8, 4, 4) at strength 2: (8 - 32 + 16 - 4) / 8 is -1.5, which the vector code of the reference
// takes as -2 and its scalar code as -1. The vector code covers whole groups of eight rows (for
// vertical edges) or columns (for horizontal ones).
void tst_DeblockFilter::negativeStepsRoundAsTheReferenceDoes()
{
    // Rows 0 to 7 make a whole group and row 8 is left to the scalar rule. A step of -2 gives (7,
    // 6, 6, 5), one of -1 gives (8, 7, 5, 4).
    Plane vertical = verticalEdge({8, 8, 4, 4}, 9);
    DeblockFilter::apply(vertical.samples.data(), vertical.width, vertical.width, vertical.height, 2);
    for (int y = 0; y < 8; ++y)
        QCOMPARE(lineAt(vertical, y), (Line{7, 6, 6, 5}));
    QCOMPARE(lineAt(vertical, 8), (Line{8, 7, 5, 4}));

    // Nine columns: one horizontal edge at y = 8, no vertical one.
    Plane horizontal{9, 10, std::vector<uint8_t>(90, 8)};
    for (int x = 0; x < 9; ++x)
        horizontal.at(x, 8) = horizontal.at(x, 9) = 4;
    DeblockFilter::apply(horizontal.samples.data(), horizontal.width, horizontal.width, horizontal.height, 2);
    const auto column = [&](int x) {
        return Line{horizontal.at(x, 6), horizontal.at(x, 7), horizontal.at(x, 8), horizontal.at(x, 9)};
    };
    for (int x = 0; x < 8; ++x)
        QCOMPARE(column(x), (Line{7, 6, 6, 5}));
    QCOMPARE(column(8), (Line{8, 7, 5, 4}));
}

// The digests of planes filtered one line at a time, as the filter did before it took eight lines
// at once, when its pictures matched the reference's: any sample moved by the faster code shows.
void tst_DeblockFilter::wholePlanesFilterAsTheLineByLineFilterDid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("spread");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("whole blocks, gentle")
        << 64 << 48 << 64 << 1 << 2 << QByteArray("23e374ae17cc879bca8107c870112676925561b1");
    QTest::newRow("partial blocks, padded")
        << 77 << 53 << 96 << 5 << 6 << QByteArray("6527108334fb550e63fb0091a2a5c11ddc1267dd");
    QTest::newRow("strongest") << 200 << 120 << 208 << 12 << 12
                               << QByteArray("aa2833c72dec3c35456264206eb0aa67b56e7360");
    QTest::newRow("less than three blocks")
        << 23 << 17 << 23 << 8 << 3 << QByteArray("b40f1dc87c03de6b11b3a1a8fa8800c00e04ccde");
    QTest::newRow("two blocks across, noisy")
        << 16 << 100 << 16 << 3 << 30 << QByteArray("64c0fcb8d406613a766413fe1b9cda8c87a972dd");
    QTest::newRow("noise only") << 41 << 41 << 48 << 12 << 128
                                << QByteArray("5334979dbad91c3d32b03866f02947617b5dea5d");
}

void tst_DeblockFilter::wholePlanesFilterAsTheLineByLineFilterDid()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QFETCH(int, strength);
    QFETCH(int, spread);
    QFETCH(QByteArray, digest);
    // The seed comes from the size, 64 x 48 giving 8432, so each table row has a plane of its own.
    std::vector<uint8_t> samples = blockyPlane(stride, height, spread, quint32(width * 131 + height));
    DeblockFilter::apply(samples.data(), stride, width, height, strength);
    // The digest takes in the padding beyond the width as well, so a write there changes it too.
    const QByteArrayView bytes(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size()));
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(), digest);
}

void tst_DeblockFilter::onlyTheSamplesNextToBlockEdgesChange_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::newRow("two by two blocks") << 16 << 16 << 16;
    QTest::newRow("partial blocks, padded rows") << 27 << 19 << 32;
    QTest::newRow("one block: no edge") << 8 << 8 << 8;
    QTest::newRow("an edge without its fourth sample") << 9 << 9 << 9;
}

void tst_DeblockFilter::onlyTheSamplesNextToBlockEdgesChange()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    std::vector<uint8_t> samples(size_t(stride * height));
    QRandomGenerator random(7);
    for (auto &sample : samples)
        sample = uint8_t(random.bounded(256));
    const std::vector<uint8_t> before = samples;
    DeblockFilter::apply(samples.data(), stride, width, height, 12);
    // Position 14 has offset 6 and belongs to the edge at 16; position 9 has offset 1 and belongs
    // to the one at 8. The picture's own border is no edge, and an edge needs two samples on its
    // far side: with an extent of 9, position 7 isn't near one.
    const auto nearEdge = [](int position, int extent) {
        const int offset = position % 8;
        const int edge = position - offset + (offset >= 6 ? 8 : 0);
        return edge >= 8 && edge + 1 < extent && (offset >= 6 || offset <= 1);
    };
    int changed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            const size_t i = size_t(y * stride + x);
            if (samples[i] == before[i])
                continue;
            ++changed;
            QVERIFY2(x < width && (nearEdge(x, width) || nearEdge(y, height)),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // A filter that did nothing would pass the loop. Planes of up to 9 by 9 have no edge to filter
    // and must stay as they were; the larger ones must change.
    QCOMPARE(changed > 0, width > 9 || height > 9);
}

// Rows [top, bottom) of a plane that held another picture are filtered from a new one: they must be
// what filtering the whole new plane gives, and every other row must keep the old picture's.
void tst_DeblockFilter::filteredRowsMatchTheWholePlane_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("one block row") << 48 << 64 << 16 << 32;
    QTest::newRow("rows either side of an edge") << 48 << 64 << 23 << 26;
    QTest::newRow("the two rows after an edge") << 48 << 64 << 24 << 26;
    // The range starts after the edge at 24, yet smoothing row 25 takes rows 22 to 24 of the
    // unfiltered plane too, so the filter has to read outside the range.
    QTest::newRow("the second row after an edge") << 48 << 64 << 25 << 27;
    QTest::newRow("the two rows before an edge") << 48 << 64 << 22 << 24;
    QTest::newRow("the first row") << 48 << 64 << 0 << 1;
    QTest::newRow("into the partial rows at the foot") << 45 << 61 << 50 << 61;
    QTest::newRow("the last row of a partial foot") << 45 << 61 << 60 << 61;
    // At a height of 57 the edge at 56 has a single row below it, so it isn't filtered and rows 54
    // and 55 aren't smoothed for it.
    QTest::newRow("an edge one row above the foot") << 45 << 57 << 40 << 56;
    QTest::newRow("the whole plane") << 45 << 61 << 0 << 61;
    QTest::newRow("beyond the plane") << 45 << 61 << -5 << 70;
    QTest::newRow("nothing") << 45 << 61 << 30 << 30;
}

void tst_DeblockFilter::filteredRowsMatchTheWholePlane()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, top);
    QFETCH(int, bottom);
    constexpr int strength = 12;
    const int stride = width + 3;
    std::vector<uint8_t> old = blockyPlane(stride, height, 20, 1);
    std::vector<uint8_t> plain = blockyPlane(stride, height, 20, 2);
    std::vector<uint8_t> whole = plain;
    DeblockFilter::apply(old.data(), stride, width, height, strength);
    DeblockFilter::apply(whole.data(), stride, width, height, strength);
    // Starting from the other picture's filtered rows shows up a write outside the range.
    std::vector<uint8_t> filtered = old;
    std::vector<uint8_t> scratch;
    // Reads the unfiltered plane and writes into the filtered one, where apply works in place. The
    // scratch vector is handed over empty.
    DeblockFilter::applyToRows(plain.data(), stride, filtered.data(), stride, width, height, top, bottom, strength,
                               scratch);
    for (int y = 0; y < height; ++y) {
        const bool wanted = y >= top && y < bottom;
        // Compares the picture's width alone; the three padding samples of each row are left out.
        const auto row = [&](const std::vector<uint8_t> &plane) {
            return QByteArray(reinterpret_cast<const char *>(plane.data()) + y * stride, width);
        };
        QVERIFY2(row(filtered) == row(wanted ? whole : old), qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

void tst_DeblockFilter::strengthFollowsTheQuantizer_data()
{
    QTest::addColumn<int>("quantizer");
    QTest::addColumn<int>("strength");
    // A strength of 0 leaves a plane as it is, so a quantizer outside 1 to 31 means no filtering.
    QTest::newRow("0 is not a quantizer") << 0 << 0;
    QTest::newRow("finest") << 1 << 1;
    QTest::newRow("middle") << 11 << 5;
    QTest::newRow("coarsest") << 31 << 12;
    QTest::newRow("out of range") << 32 << 0;
}

void tst_DeblockFilter::strengthFollowsTheQuantizer()
{
    QFETCH(int, quantizer);
    QFETCH(int, strength);
    QCOMPARE(DeblockFilter::strengthForQuantizer(quantizer), strength);
}

QTEST_GUILESS_MAIN(tst_DeblockFilter)
#include "tst_deblockfilter.moc"
