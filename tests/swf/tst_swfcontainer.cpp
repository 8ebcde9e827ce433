// The container and the tag list on intact and damaged movies: a damaged or hostile file gives a
// clear error or is tolerated as Flash tolerates it, never a crash, a hang or unbounded memory.

#include "swf/bytewriter.h"
#include "swf/compress.h"
#include "swf/moviewriter.h"
#include "swf/records.h"
#include "tests/support/swfdecodeall.h"
#include "tests/swf/fixtures.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using swf::ByteWriter;
using swf::Compression;
using swf::MovieWriter;
using swf::TagCode;
using swf::WarningCode;

Q_DECLARE_METATYPE(swf::Compression)
Q_DECLARE_METATYPE(swf::ErrorCode)

namespace {

bool hasWarning(const swf::Movie &movie, WarningCode code)
{
    return std::any_of(movie.warnings.begin(), movie.warnings.end(),
                       [code](const swf::Warning &warning) { return warning.code == code; });
}

// Lists one level only; a sprite counts as a single 39 here, and its own tags are compared through
// its children.
std::vector<quint16> codes(const std::vector<swf::Tag> &tags)
{
    std::vector<quint16> result;
    for (const swf::Tag &tag : tags)
        result.push_back(tag.rawCode());
    return result;
}

// The size test has to come first, because std::equal with three iterators would read past the end
// of a shorter `whole`. An empty prefix matches anything.
bool isPrefix(const std::vector<quint16> &prefix, const std::vector<quint16> &whole)
{
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

} // namespace

class tst_SwfContainer : public QObject
{
    Q_OBJECT

private slots:
    void readsEachCompression_data()
    {
        QTest::addColumn<Compression>("compression");
        QTest::newRow("FWS") << Compression::None;
        QTest::newRow("CWS zlib") << Compression::Zlib;
        QTest::newRow("ZWS LZMA") << Compression::Lzma;
    }
    void readsEachCompression()
    {
        QFETCH(Compression, compression);
        const swf::Result<swf::Movie> movie = swf::parseMovie(swffixtures::recording(compression));
        // The message is chosen by ok() because a movie that parsed has no error to ask for its
        // detail.
        QVERIFY2(movie.ok(), movie.ok() ? "" : qPrintable(movie.error().detail));
        QCOMPARE(movie->header.compression, compression);
        QCOMPARE(movie->header.version, 8);
        QCOMPARE(movie->header.stage, (swf::Rect{0, 16000, 0, 12000}));
        // The header holds 15 * 256 in 8.8 fixed point, which reads back as 15.0.
        QCOMPARE(movie->header.frameRate(), 15.0);
        QCOMPARE(movie->header.declaredFrameCount, 2);
        QCOMPARE(movie->frameCount(), 2);
        QVERIFY(movie->warnings.empty());
        // The declared length is that of the uncompressed file with its 8-byte header, and `data`
        // holds just that, so this is true for all three compressions.
        QCOMPARE(qsizetype(movie->header.declaredLength), movie->data.size());
        // The third bitmap is 36 rather than 20 because it is written as version 2. The final 0 is
        // the End tag that the writer appends.
        QCOMPARE(codes(movie->tags), (std::vector<quint16>{9, 20, 20, 36, 32, 26, 700, 1, 32, 26, 28, 12, 1, 0}));
    }

    void keepsUnknownTagsAsTheyAre()
    {
        const QByteArray file = MovieWriter()
                                    .tag(700, "abc", true)
                                    .tag(999, {})
                                    .tag(quint16(TagCode::FreeCharacter), "\x01\x00")
                                    .showFrame()
                                    .movie();
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        const swf::Tag &marker = movie->tags.at(0);
        QCOMPARE(marker.rawCode(), 700);
        // Three bytes would fit a short header, which holds lengths up to 62, so this shows that
        // the form found in the file is remembered.
        QVERIFY(marker.longHeader);
        QCOMPARE(marker.body, QByteArrayView("abc"));
        QVERIFY(!swf::isKnownTag(700));
        QCOMPARE(swf::tagName(700), QStringLiteral("Unknown(700)"));
        QCOMPARE(movie->tags.at(1).rawCode(), 999);
        QCOMPARE(swf::tagName(quint16(TagCode::FreeCharacter)), QStringLiteral("FreeCharacter"));
        // A tag with no known layout decodes successfully to an empty record instead of failing.
        QVERIFY(std::holds_alternative<swf::NoRecord>(swf::decodeRecord(marker).value()));
    }

    void listsTheTagsOfASprite()
    {
        MovieWriter inner;
        inner.removeObject2(3).showFrame().showFrame();
        const swf::Result<swf::Movie> movie =
            swf::parseMovie(MovieWriter().defineSprite(4, 2, inner).showFrame().movie());
        QVERIFY(movie.ok());
        const swf::Tag &sprite = movie->tags.at(0);
        // The sprite has its own End tag, added by the writer, besides the three tags written
        // here.
        QCOMPARE(codes(sprite.children), (std::vector<quint16>{28, 1, 1, 0}));
        // The child's body lies past the sprite's 4 bytes of id and frame count and the 2 bytes of
        // the child's own short header. Offsets count from the start of the uncompressed movie, as
        // the next check uses them.
        QCOMPARE(sprite.children.at(0).bodyOffset(), sprite.bodyOffset() + 4 + 2);
        QCOMPARE(movie->data.mid(sprite.children.at(0).bodyOffset(), 2), QByteArray("\x03\x00", 2));
        QCOMPARE(swf::decodeDefineSprite(sprite)->declaredFrameCount, 2);
        // The two frames inside the sprite do not count towards the main timeline.
        QCOMPARE(movie->frameCount(), 1);
    }

    void stopsListingSpritesBeyondTheNestingLimit()
    {
        MovieWriter timeline;
        timeline.showFrame();
        // Each pass wraps the timeline so far in one more sprite, so id 1 is the innermost and id
        // 8 the outermost. Eight levels must stay above the parser's limit for the warning to
        // appear, and the movie has to parse all the same.
        for (int depth = 0; depth < 8; ++depth) {
            MovieWriter outer;
            outer.defineSprite(quint16(depth + 1), 1, timeline);
            timeline = outer;
        }
        const swf::Result<swf::Movie> movie = swf::parseMovie(timeline.movie());
        QVERIFY(movie.ok());
        QVERIFY(hasWarning(*movie, WarningCode::NestingTooDeep));
    }

    // A wrong signature gives NotSwf; once the signature matches, a file that ends too early gives
    // Truncated, and data that cannot be unpacked or holds a forbidden value has its own code.
    void rejectsWhatIsNoMovie_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<swf::ErrorCode>("error");
        QTest::newRow("empty") << QByteArray() << swf::ErrorCode::NotSwf;
        QTest::newRow("a GIF") << QByteArray("GIF89a\x01\x00\x01\x00") << swf::ErrorCode::NotSwf;
        QTest::newRow("signature only") << QByteArray("FWS") << swf::ErrorCode::Truncated;
        // The explicit length is needed because the literal contains zero bytes, at which the
        // array would otherwise end. These 8 bytes are the fixed header alone.
        QTest::newRow("no stage") << QByteArray("FWS\x0a\x08\x00\x00\x00", 8) << swf::ErrorCode::Truncated;
        // The top five bits of 0x78 give 15 bits per coordinate, so the stage takes 5 + 4 * 15 =
        // 65 bits, or 9 bytes, of which only 7 are there.
        QTest::newRow("stage cut") << QByteArray("FWS\x0a\x0f\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f", 15)
                                   << swf::ErrorCode::Truncated;
        QTest::newRow("zlib garbage") << QByteArray("CWS\x0a\x40\x00\x00\x00garbagegarbage", 22)
                                      << swf::ErrorCode::DecompressionFailed;
        // With no compressed byte at all the file counts as cut short, not as badly compressed.
        QTest::newRow("zlib empty") << QByteArray("CWS\x0a\x40\x00\x00\x00", 8) << swf::ErrorCode::Truncated;
        // The compressed length takes bytes 8 to 11, and the file stops after two of them.
        QTest::newRow("LZMA header cut") << QByteArray("ZWS\x0d\x40\x00\x00\x00\x05\x00", 10)
                                         << swf::ErrorCode::Truncated;
        // Byte 12 packs three LZMA settings and has to be below 9 * 5 * 5 = 225, so 0xff is
        // refused before anything is unpacked.
        QTest::newRow("LZMA bad properties")
            << QByteArray("ZWS\x0d\x40\x00\x00\x00\x05\x00\x00\x00\xff\x00\x00\x01\x00\x00\x00\x00\x00", 21)
            << swf::ErrorCode::BadValue;
    }
    void rejectsWhatIsNoMovie()
    {
        QFETCH(QByteArray, file);
        QFETCH(swf::ErrorCode, error);
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(!movie.ok());
        QCOMPARE(movie.error().code, error);
        QVERIFY(!movie.error().detail.isEmpty());
    }

    // lengthChange is added to the true length and declaredFrames replaces a true count of 2, so 0
    // and 2 are the values that tell the truth.
    void toleratesAHeaderThatLies_data()
    {
        QTest::addColumn<Compression>("compression");
        QTest::addColumn<int>("lengthChange");
        QTest::addColumn<int>("declaredFrames");
        // The last 5 bytes are End, ShowFrame and one byte of RemoveObject2, yet the full tag list
        // is expected: the bytes present count, not the length declared.
        QTest::newRow("FWS length short") << Compression::None << -5 << 2;
        QTest::newRow("FWS length long") << Compression::None << 1000 << 2;
        QTest::newRow("CWS length short") << Compression::Zlib << -40 << 2;
        QTest::newRow("CWS length long") << Compression::Zlib << 1000 << 2;
        QTest::newRow("CWS length 4 GB") << Compression::Zlib << 0x7FFFFFFF << 2;
        QTest::newRow("ZWS length long") << Compression::Lzma << 3 << 2;
        QTest::newRow("frame count high") << Compression::Zlib << 0 << 500;
        QTest::newRow("frame count zero") << Compression::None << 0 << 0;
    }
    void toleratesAHeaderThatLies()
    {
        QFETCH(Compression, compression);
        QFETCH(int, lengthChange);
        QFETCH(int, declaredFrames);
        MovieWriter writer;
        writer.setBackgroundColor({1, 2, 3, 255}).removeObject2(1).showFrame().removeObject2(2).showFrame();
        // The size of the uncompressed form is the reference for all rows, whatever compression
        // the parsed file then has.
        const qsizetype trueLength = writer.movie().size();
        writer.declareLength(quint32(trueLength + lengthChange)).declareFrameCount(quint16(declaredFrames));
        const swf::Result<swf::Movie> movie = swf::parseMovie(writer.movie(compression));
        QVERIFY(movie.ok());
        QCOMPARE(codes(movie->tags), (std::vector<quint16>{9, 28, 1, 28, 1, 0}));
        QCOMPARE(movie->data.size(), trueLength);
        QCOMPARE(movie->frameCount(), 2);
        QCOMPARE(movie->header.declaredFrameCount, declaredFrames);
        // Checked both ways: a lie must be reported, and a true value must not be.
        QCOMPARE(hasWarning(*movie, WarningCode::LengthMismatch), lengthChange != 0);
        QCOMPARE(hasWarning(*movie, WarningCode::FrameCountMismatch), declaredFrames != 2);
    }

    // A cut at the start of tag i leaves tags 0 to i - 1 whole, which is i tags. The fixture is
    // uncompressed, so offsets in the parsed data are also offsets in the file.
    void truncatedMovieKeepsItsWholeTags_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("tagsKept");
        QTest::addColumn<bool>("midTag");
        const swf::Result<swf::Movie> movie = swf::parseMovie(swffixtures::everyRecord());
        for (size_t i = 0; i < movie->tags.size(); ++i) {
            const swf::Tag &tag = movie->tags[i];
            QTest::addRow("before tag %zu", i) << int(tag.offset) << int(i) << false;
            // A tag header takes at least 2 bytes, so one byte past its start is always inside it.
            QTest::addRow("in the header of tag %zu", i) << int(tag.offset + 1) << int(i) << true;
            // A tag without a body offers no such place. For a body of one byte, half is 0 and the
            // cut falls right after the header, which still leaves the tag incomplete.
            if (!tag.body.isEmpty())
                QTest::addRow("in the body of tag %zu", i)
                    << int(tag.bodyOffset() + tag.body.size() / 2) << int(i) << true;
        }
    }
    void truncatedMovieKeepsItsWholeTags()
    {
        QFETCH(int, cut);
        QFETCH(int, tagsKept);
        QFETCH(bool, midTag);
        const QByteArray whole = swffixtures::everyRecord();
        const swf::Result<swf::Movie> intact = swf::parseMovie(whole);
        const swf::Result<swf::Movie> movie = swf::parseMovie(whole.first(cut));
        QVERIFY(movie.ok());
        QCOMPARE(movie->tags.size(), size_t(tagsKept));
        QVERIFY(isPrefix(codes(movie->tags), codes(intact->tags)));
        // Each row loses at least the End tag, so both of these warnings are due in all of them.
        QVERIFY(hasWarning(*movie, WarningCode::LengthMismatch));
        QVERIFY(hasWarning(*movie, WarningCode::MissingEnd));
        QCOMPARE(hasWarning(*movie, WarningCode::TruncatedTag), midTag);
        // The census is not looked at; what counts is that decoding the remaining tags comes to an
        // end.
        swftest::decodeEverything(*movie);
    }

    void compressedMovieCutAnywhereIsAPrefixOrAnError_data()
    {
        QTest::addColumn<Compression>("compression");
        QTest::newRow("CWS") << Compression::Zlib;
        QTest::newRow("ZWS") << Compression::Lzma;
    }
    void compressedMovieCutAnywhereIsAPrefixOrAnError()
    {
        QFETCH(Compression, compression);
        const QByteArray whole = swffixtures::everyRecord(compression);
        const std::vector<quint16> all = codes(swf::parseMovie(whole)->tags);
        int parsed = 0;
        // Covers each length from 0 to one byte short of the whole file, so that cuts in the
        // header, the LZMA properties and the compressed stream all occur.
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const swf::Result<swf::Movie> movie = swf::parseMovie(whole.first(cut));
            if (!movie)
                continue;
            ++parsed;
            QVERIFY2(isPrefix(codes(movie->tags), all), qPrintable(QString::number(cut)));
            swftest::decodeEverything(*movie);
        }
        // Errors are allowed above, so without this a parser that refused every cut file would
        // pass. More than half of the cuts must still give a movie.
        QVERIFY(parsed > whole.size() / 2);
    }

    void tagLengthsThatOverrunAreCutOff_data()
    {
        QTest::addColumn<QByteArray>("lastTag");
        // A tag header is the code shifted left by 6 with the length in the low six bits. Here 12
        // << 6 | 0x3E declares 62 bytes, and only 2 follow.
        QTest::newRow("short header") << ByteWriter().u16(quint16(12 << 6 | 0x3E)).bytes("ab").data();
        // A length of 0x3F means that the real one follows in 32 bits.
        QTest::newRow("long header") << ByteWriter().u16(quint16(12 << 6 | 0x3F)).u32(1000).bytes("ab").data();
        // The largest length there is: added to the offset in 32 bits it would wrap round and seem
        // to fit.
        QTest::newRow("long header 4 GB") << ByteWriter().u16(quint16(12 << 6 | 0x3F)).u32(0xFFFFFFFF).data();
        // Only two of the four bytes of the long length are there.
        QTest::newRow("long header cut") << ByteWriter().u16(quint16(12 << 6 | 0x3F)).u16(5).data();
        QTest::newRow("half a header") << QByteArray("\x40");
    }
    void tagLengthsThatOverrunAreCutOff()
    {
        QFETCH(QByteArray, lastTag);
        MovieWriter writer;
        writer.removeObject2(1).showFrame();
        QByteArray file = writer.movie();
        file.chop(2); // the End tag
        file += lastTag;
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        // The tag that overruns is left out of the list rather than kept with a shortened body.
        QCOMPARE(codes(movie->tags), (std::vector<quint16>{28, 1}));
        QVERIFY(hasWarning(*movie, WarningCode::TruncatedTag));
    }

    // A few kilobytes of compressed zeros unpack to 8 MiB against a limit of 1 MiB. The header
    // declares almost 2 GiB, and the result must be an error, not a movie cut at the limit.
    void zlibBombStopsAtTheLimit()
    {
        QByteArray file = QByteArray("CWS\x0a\xff\xff\xff\x7f", 8);
        file += swf::zlibCompress(QByteArray(8 * 1024 * 1024, '\0'));
        swf::ParseLimits limits;
        limits.maxUncompressedSize = 1024 * 1024;
        const swf::Result<swf::Movie> movie = swf::parseMovie(file, limits);
        QVERIFY(!movie.ok());
        QCOMPARE(movie.error().code, swf::ErrorCode::TooLarge);
    }

    void lzmaDictionaryClaimDoesNotSetTheMemory()
    {
        // The 5 property bytes end with the dictionary size: claim 4 GiB for a movie of a few hundred bytes.
        QByteArray file = swffixtures::recording(Compression::Lzma);
        // The dictionary size starts at byte 13: 8 bytes of header, 4 of compressed length and 1
        // property byte come before it. Replacing 4 bytes by 4 leaves the stream after it in
        // place.
        file.replace(13, 4, QByteArray(4, '\xff'));
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        QCOMPARE(movie->frameCount(), 2);
    }

    void losslessBitmapInflatesToItsOwnSizeOnly()
    {
        swf::DefineBitsLossless bitmap;
        bitmap.format = swf::LosslessFormat::Rgb32;
        bitmap.width = 16;
        bitmap.height = 16;
        const QByteArray bomb = swf::zlibCompress(QByteArray(32 * 1024 * 1024, '\x7f'));
        bitmap.zlibData = bomb;
        const swf::Result<QByteArray> pixels = swf::inflateLossless(bitmap);
        QVERIFY(pixels.ok());
        // Only the 1024 bytes that 16 x 16 pixels of 4 bytes need come out, although the data
        // would unpack to 32 MiB.
        QCOMPARE(pixels->size(), 16 * 16 * 4);

        // At this size the pixels would take 4096 * 4096 * 4 bytes, or 64 MiB, and the call is
        // refused.
        bitmap.width = 4096;
        bitmap.height = 4096;
        QCOMPARE(swf::inflateLossless(bitmap).error().code, swf::ErrorCode::TooLarge);
    }

    void randomlyDamagedMoviesNeverCrash()
    {
        // The fixed seed gives the same 3000 files on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        const QByteArray whole = swffixtures::everyRecord();
        for (int round = 0; round < 3000; ++round) {
            // Starts from the intact file each round, so damage does not build up beyond the 1 to
            // 4 bytes written below, which may also hit the same place twice.
            QByteArray file = whole;
            const int damage = 1 + int(random.bounded(4));
            for (int i = 0; i < damage; ++i)
                file[8 + random.bounded(int(file.size()) - 8)] = char(random.bounded(256));
            const swf::Result<swf::Movie> movie = swf::parseMovie(file);
            // The damage starts at byte 8, so signature, version and declared length stay intact.
            // That is why a movie is expected each time and not an error; damage to the tags may
            // only cost tags or records.
            QVERIFY(movie.ok());
            swftest::decodeEverything(*movie);
        }
    }
};

QTEST_APPLESS_MAIN(tst_SwfContainer)
#include "tst_swfcontainer.moc"
