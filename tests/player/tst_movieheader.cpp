/*
 * Builds SWF files in memory and compares the verdict of player::checkMovieHeader with the fault
 * expected. Tags are joined into a body, and plain, zlibMovie or lzmaMovie puts the file header
 * before it, packed or not. The table varies the claimed length, the place where a file is cut,
 * and the tags or compressed data inside. Two more tests read the parsed header fields and run the
 * check on the .swf files of a corpus folder.
 */
#include "player/ruffle/movieheader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>

#include <lzma.h>
#include <zlib.h>

using player::MovieFault;

Q_DECLARE_METATYPE(MovieFault)

namespace {

// Lowest byte first: 0x0243 in 2 bytes gives 43 02. Bytes above the given count are dropped.
QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
    return out;
}

// The record head is 16 bits, the code above six bits of length. Tag 9 with 3 bytes gives 9 << 6 |
// 3 = 0x0243.
QByteArray tag(int code, const QByteArray &body)
{
    if (body.size() < 0x3f)
        return littleEndian(quint32(code << 6 | body.size()), 2) + body;
    // A length field of 0x3f announces a separate 32-bit length, so 62 bytes are the most the
    // short form can hold. Tag 87 with 1000 bytes starts ff 15, then e8 03 00 00.
    return littleEndian(quint32(code << 6 | 0x3f), 2) + littleEndian(quint32(body.size()), 4) + body;
}

// A stage of 768 x 576 pixels (15-bit coordinates), 15 frames a second, one frame; then the tags.
QByteArray body(const QByteArray &tags)
{
    // The first five bits of 0x78 give the width of each coordinate, 15; 5 + 4 * 15 = 65 bits fill
    // 9 bytes. The rate is 8.8 fixed point, so 15 << 8 means 15. With rate and count, the tags
    // begin 13 bytes into the body.
    return QByteArray::fromHex("78000003c000003840") + littleEndian(15 << 8, 2) + littleEndian(1, 2) + tags;
}

QByteArray plainTags() { return tag(9, QByteArray("\x10\x20\x30", 3)) + tag(1, {}) + tag(0, {}); }

// 200 kB of data that does not compress.
QByteArray noise()
{
    QByteArray bytes;
    // The fixed seed gives the same bytes on every run. The multiplication wraps at 32 bits, and
    // the top byte is taken because the low bits of such a generator repeat quickly.
    quint32 state = 7;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245 + 12345;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

// A small first frame, then a second one with the noise in it.
QByteArray largeTags()
{
    return tag(9, QByteArray("\x10\x20\x30", 3)) + tag(1, {}) + tag(87, noise()) + tag(1, {}) + tag(0, {});
}

QByteArray header(char compression, quint32 claimed)
{
    return QByteArray(1, compression) + "WS" + char(10) + littleEndian(claimed, 4);
}

// The claimed length counts the 8 header bytes and the unpacked body. The parameter is 64 bits
// wide so that -1 can mean the true length while 0xffffffff stays a valid claim.
QByteArray plain(const QByteArray &movieBody, qint64 claimed = -1)
{
    return header('F', claimed < 0 ? quint32(8 + movieBody.size()) : quint32(claimed)) + movieBody;
}

QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

QByteArray zlibMovie(const QByteArray &movieBody, qint64 claimed = -1)
{
    return header('C', claimed < 0 ? quint32(8 + movieBody.size()) : quint32(claimed)) + deflated(movieBody);
}

QByteArray lzmaMovie(const QByteArray &movieBody)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // Has to be set before the properties are encoded, since the dictionary size is part of those
    // five bytes.
    options.dict_size = 1 << 16;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    QByteArray properties(5, '\0');
    lzma_properties_encode(&filters[0], reinterpret_cast<uint8_t *>(properties.data()));
    // Noise does not shrink, so the buffer is larger than the input: 200030 bytes get 226057.
    QByteArray packed(movieBody.size() + movieBody.size() / 8 + 1024, Qt::Uninitialized);
    size_t packedSize = 0;
    lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t *>(movieBody.constData()),
                           size_t(movieBody.size()), reinterpret_cast<uint8_t *>(packed.data()), &packedSize,
                           size_t(packed.size()));
    packed.truncate(qsizetype(packedSize));
    // The packed stream begins at byte 17: 8 of header, 4 of packed length, 5 of properties.
    return header('Z', quint32(8 + movieBody.size())) + littleEndian(quint32(packed.size()), 4) + properties + packed;
}

// 2 GiB of nothing behind a claim of 2 GiB would take a while to build; the check refuses the
// claim before it inflates anything, so 64 MiB of zeros stand for the body.
QByteArray zlibBomb(quint32 claimed) { return header('C', claimed) + deflated(QByteArray(64 << 20, '\0')); }

MovieFault faultOf(const QByteArray &file)
{
    return player::checkMovieHeader(reinterpret_cast<const std::uint8_t *>(file.constData()), size_t(file.size()))
        .fault;
}

} // namespace

// The header check on hand-made movies that show each rule, then on the real movies of the corpus.
class tst_MovieHeader final : public QObject
{
    Q_OBJECT

private slots:
    void movieIsAcceptedOrRefused_data();
    void movieIsAcceptedOrRefused();
    void headerIsRead();
    void realMoviesAreAccepted_data();
    void realMoviesAreAccepted();
};

void tst_MovieHeader::movieIsAcceptedOrRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<MovieFault>("fault");

    const QByteArray small = body(plainTags());
    const QByteArray large = body(largeTags());
    // The noise stands before the first ShowFrame here and after it in `large`, so cutting both
    // files to a third breaks the first frame of this one only.
    const QByteArray heavyFirstFrame = body(tag(9, QByteArray(3, 'x')) + tag(87, noise()) + tag(1, {}) + tag(0, {}));
    const QByteArray longFirstTag = body(tag(87, QByteArray(1000, 'x')) + tag(1, {}) + tag(0, {}));
    // The header is well formed, but the data starts with 0x5a, whose low half is not the 8 a zlib
    // stream needs, so nothing can be inflated.
    QByteArray damagedZlib = header('C', 5000);
    for (int i = 0; i < 2000; ++i)
        damagedZlib.append(char((i * 37) ^ 0x5a));
    // clang-format off
    QTest::newRow("plain movie") << plain(small) << MovieFault::None;
    QTest::newRow("zlib movie") << zlibMovie(large) << MovieFault::None;
    QTest::newRow("LZMA movie") << lzmaMovie(large) << MovieFault::None;
    QTest::newRow("first tag of a long form") << plain(longFirstTag) << MovieFault::None;
    QTest::newRow("claims one byte less than it has") << plain(large, 8 + large.size() - 1) << MovieFault::None;
    QTest::newRow("claims less than it has, compressed") << zlibMovie(large, 1000) << MovieFault::None;
    // Cuts 200038 bytes to 66679 with the claim unchanged; the first frame ends at byte 28.
    QTest::newRow("cut after its first frame") << plain(large).left(plain(large).size() / 3) << MovieFault::None;
    QTest::newRow("a single frame and no end tag") << plain(body(tag(9, QByteArray(3, 'x')) + tag(1, {})))
                                                   << MovieFault::None;
    QTest::newRow("empty file") << QByteArray() << MovieFault::NotAMovie;
    QTest::newRow("not a movie") << QByteArray("<html><body>No soy un video</body></html>") << MovieFault::NotAMovie;
    QTest::newRow("signature alone") << QByteArray("FWS") << MovieFault::NotAMovie;
    QTest::newRow("header without a frame header") << plain(small).left(12) << MovieFault::ShorterThanFirstTag;
    QTest::newRow("cut inside the first tag") << plain(longFirstTag).left(500) << MovieFault::ShorterThanFirstTag;
    QTest::newRow("cut inside its first frame") << plain(heavyFirstFrame).left(plain(heavyFirstFrame).size() / 3)
                                                << MovieFault::NoFirstFrame;
    QTest::newRow("compressed, cut inside its first frame")
        << zlibMovie(heavyFirstFrame).left(zlibMovie(heavyFirstFrame).size() / 3) << MovieFault::NoFirstFrame;
    QTest::newRow("no frame at all") << plain(body(tag(9, QByteArray(3, 'x')) + tag(87, QByteArray(10, 'y'))))
                                     << MovieFault::NoFirstFrame;
    QTest::newRow("damaged compressed data") << damagedZlib << MovieFault::ShorterThanFirstTag;
    // Byte 14 lies inside the five properties, which start at byte 12.
    QTest::newRow("LZMA header cut short") << lzmaMovie(small).left(14) << MovieFault::ShorterThanFirstTag;
    // The first frame is still there, but the claim is 200038 bytes against 100.
    QTest::newRow("truncated to 100 bytes") << plain(large).left(100) << MovieFault::LengthBeyondBody;
    QTest::newRow("compressed, truncated to 100 bytes") << zlibMovie(large).left(100) << MovieFault::LengthBeyondBody;
    QTest::newRow("claims 4 GiB") << plain(large, 0xffffffff) << MovieFault::LengthBeyondBody;
    QTest::newRow("compressed, claims 4 GiB") << zlibMovie(large, 0xffffffff) << MovieFault::LengthBeyondBody;
    QTest::newRow("zlib bomb claiming 2 GiB") << zlibBomb(0x80000000) << MovieFault::LengthBeyondBody;
    // The claim of 1000 that passes with the 200 kB movie is refused with 64 MiB behind it.
    QTest::newRow("zlib bomb claiming little") << zlibBomb(1000) << MovieFault::LengthBeyondBody;
    // clang-format on
}

void tst_MovieHeader::movieIsAcceptedOrRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(MovieFault, fault);
    QCOMPARE(faultOf(file), fault);
}

void tst_MovieHeader::headerIsRead()
{
    const QByteArray large = body(largeTags());
    // Both temporaries live until the call returns, so the pointer stays valid. The movie is
    // compressed, yet the lengths and the offset below count unpacked bytes.
    const player::MovieCheck check = player::checkMovieHeader(
        reinterpret_cast<const std::uint8_t *>(zlibMovie(large).constData()), size_t(zlibMovie(large).size()));
    QCOMPARE(check.header.compression, 'C');
    QCOMPARE(check.header.version, 10);
    QCOMPARE(check.header.claimedLength, quint32(8 + large.size()));
    QCOMPARE(check.header.bodyLength, quint64(8 + large.size()));
    // Header, the 9 bytes of the rectangle, rate and count, then the 2 + 3 bytes of the first tag.
    QCOMPARE(check.header.firstTagEnd, quint64(8 + 9 + 4 + 5));
}

void tst_MovieHeader::realMoviesAreAccepted_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(ZAFREL_CORPUS_DIR));
    const QStringList movies = corpus.entryList({QStringLiteral("*.swf")}, QDir::Files);
    // A machine without a corpus skips the test and does not fail it. The macro has to be a string
    // literal, as it is joined to the text.
    if (movies.isEmpty())
        QSKIP("no corpus movies in " ZAFREL_CORPUS_DIR);
    for (const QString &name : movies)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void tst_MovieHeader::realMoviesAreAccepted()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(faultOf(file.readAll()), MovieFault::None);
}

QTEST_APPLESS_MAIN(tst_MovieHeader)

#include "tst_movieheader.moc"
