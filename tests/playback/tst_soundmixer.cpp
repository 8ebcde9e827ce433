/*
 * Builds short Flash movies with MovieWriter or ffmpeg, plays them through playback::Player and
 * checks the samples that come out. The usual path runs from movie bytes through loaded() to a
 * shared movie, then through playedSound() to one long run of samples from which framesOf() cuts
 * frames. That run is also the reference for seeking: a jump to a frame has to give the sound that
 * playing gives there. Sound is interleaved stereo, two values per position, and a movie frame
 * lasts samplesPerFrame positions. Sound must be enabled before the first takeSound(), which hands
 * over what has gathered since the call before it.
 */
#include "tests/media/tonemeter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/playback/soundfixtures.h"
#include "tests/support/ffmpegfixture.h"
#include "tests/support/swftags.h"

#include "playback/movie.h"
#include "playback/player.h"
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace fixtures;

namespace {

using Info = swf::SoundInfo;

// The tag lands in the frame being written, so the call has to come before the showFrame() that
// ends that frame. eventSoundInfo() relies on this to put a second start, or a stop, on frame 2.
void startSound(swf::MovieWriter &movie, quint16 id, const Info &info) { movie.startSound({id, {}, info}); }

swf::MovieWriter soundMovie()
{
    // The rectangle is in twips, twenty to a pixel, and the frame rate is 8.8 fixed point: a rate
    // of 15 would be passed as 15 * 256 = 3840.
    return swf::MovieWriter(10, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20}, soundFrameRate * 256);
}

std::shared_ptr<const playback::Movie> loaded(const QByteArray &bytes)
{
    // When loading fails the caller gets a null pointer and the reason goes to the log. The
    // callers check the pointer themselves because QVERIFY returns without a value and so cannot
    // stand in a function that returns one.
    playback::LoadResult result = playback::Movie::load(bytes);
    if (!result.movie)
        qWarning("%s", qPrintable(playback::failureText(*result.failure)));
    return result.movie;
}

// All the sound of frames 1 to `frames`, played from the start.
std::vector<qint16> playedSound(const std::shared_ptr<const playback::Movie> &movie, int frames)
{
    // A new player already stands on frame 1, so that frame's sound is taken before any advance()
    // and the loop begins at 2: three frames need two steps.
    playback::Player player(movie);
    player.setSoundEnabled(true);
    std::vector<qint16> sound = player.takeSound();
    for (int frame = 2; frame <= frames; ++frame) {
        player.advance();
        const std::vector<qint16> more = player.takeSound();
        sound.insert(sound.end(), more.begin(), more.end());
    }
    return sound;
}

std::vector<qint16> framesOf(const std::vector<qint16> &sound, int firstFrame, int frameCount)
{
    // Frames count from 1 and a position takes two values. For firstFrame 4 and frameCount 2 the
    // range runs from 3 * samplesPerFrame * 2 to 5 * samplesPerFrame * 2. There is no bounds
    // check, so `sound` must reach the last frame asked for.
    const auto begin = sound.begin() + std::ptrdiff_t(firstFrame - 1) * samplesPerFrame * 2;
    return std::vector<qint16>(begin, begin + std::ptrdiff_t(frameCount) * samplesPerFrame * 2);
}

bool silent(const std::vector<qint16> &sound)
{
    return std::all_of(sound.begin(), sound.end(), [](qint16 sample) { return sample == 0; });
}

// Frames 1-3 and 6-8 carry a tone; frames 4 and 5 carry no block.
QByteArray streamWithGap()
{
    swf::MovieWriter movie = soundMovie();
    streamHead(movie);
    for (int frame = 1; frame <= 8; ++frame) {
        // The tone's start is worked out from the frame number, so frame 6 begins at sample 5 *
        // samplesPerFrame, as if the tone had run on through the gap. A stream that resumed with
        // the wrong block would show up as different samples.
        if (frame <= 3 || frame >= 6)
            streamBlock(movie, toneSamples((frame - 1) * samplesPerFrame, samplesPerFrame, 1000));
        movie.showFrame();
    }
    return movie.movie();
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, to fill the table of rows that QFETCH reads.
class tst_SoundMixer final : public QObject
{
    Q_OBJECT

private slots:
    void positionAfterEachFrame_data();
    void positionAfterEachFrame();
    void seekGivesTheSoundOfPlaying_data();
    void seekGivesTheSoundOfPlaying();
    void framesWithoutBlockAreSilent();
    void spriteStreamsSound();
    void eventSoundInfo_data();
    void eventSoundInfo();
    void streamCodecsPlay_data();
    void streamCodecsPlay();
    void mp3StreamSeeksLikePlaying();
    void damagedMp3GoesOn();
};

void tst_SoundMixer::positionAfterEachFrame_data()
{
    QTest::addColumn<bool>("seek");
    QTest::newRow("playing") << false;
    QTest::newRow("seeking") << true;
}

void tst_SoundMixer::positionAfterEachFrame()
{
    QFETCH(bool, seek);
    const auto movie = loaded(streamWithGap());
    QVERIFY(movie);
    playback::Player player(movie);
    player.setSoundEnabled(true);
    qint64 taken = qint64(player.takeSound().size() / 2);
    for (int frame = 1; frame <= 20; ++frame) {
        if (seek) {
            player.gotoFrame(frame);
            // After a seek the player holds the sound of the target frame alone, so the total is
            // rebuilt from the position at the end of the frame before. When playing, the pieces
            // are simply added up.
            taken = player.soundPositionAtFrame(frame - 1) + qint64(player.takeSound().size() / 2);
        } else if (frame > 1) {
            player.advance();
            taken += qint64(player.takeSound().size() / 2);
        }
        // The movie has eight frames and the loop goes to 20, so both the position and the amount
        // of sound handed over must keep counting past the end of the timeline.
        QCOMPARE(player.soundPosition(), qint64(frame) * samplesPerFrame);
        QCOMPARE(taken, qint64(frame) * samplesPerFrame);
    }
}

void tst_SoundMixer::seekGivesTheSoundOfPlaying_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QList<int>>("seeks");
    QTest::newRow("stream with a gap") << streamWithGap() << QList<int>{8, 2, 7, 1, 3};
    // A narration as one event sound: a seek far into it goes on hearing it.
    swf::MovieWriter narrated = soundMovie();
    // The sound fills frames 1 to 12 of 14. The seeks to 12 and 13 therefore fall on its last
    // frame and on the first one after it, where a sound kept one frame too long would be heard.
    defineSound(narrated, 1, toneSamples(0, 12 * samplesPerFrame, 500));
    startSound(narrated, 1, {});
    for (int frame = 1; frame <= 14; ++frame)
        narrated.showFrame();
    QTest::newRow("event sound started long before") << narrated.movie() << QList<int>{12, 2, 9, 1, 13, 7};
    // Long enough for seeks that start from the player's snapshots of the stage.
    swf::MovieWriter longer = soundMovie();
    defineSound(longer, 1, toneSamples(0, 140 * samplesPerFrame, 500));
    startSound(longer, 1, {});
    for (int frame = 1; frame <= 150; ++frame)
        longer.showFrame();
    QTest::newRow("event sound through snapshots") << longer.movie() << QList<int>{130, 70, 141, 3, 139};
}

void tst_SoundMixer::seekGivesTheSoundOfPlaying()
{
    QFETCH(QByteArray, movie);
    QFETCH(QList<int>, seeks);
    const auto loadedMovie = loaded(movie);
    QVERIFY(loadedMovie);
    // The reference is played as far as the largest seek, since framesOf() needs the sound to
    // reach that frame. The list of seeks must not be empty, because the result of max_element is
    // dereferenced.
    const std::vector<qint16> played = playedSound(loadedMovie, *std::max_element(seeks.begin(), seeks.end()));
    playback::Player player(loadedMovie);
    player.setSoundEnabled(true);
    for (int frame : seeks) {
        // One player makes all the jumps, forwards and backwards, so sound left over from an
        // earlier position would make the piece too long or different from the reference.
        player.gotoFrame(frame);
        QCOMPARE(player.takeSound(), framesOf(played, frame, 1));
    }
}

void tst_SoundMixer::framesWithoutBlockAreSilent()
{
    const auto movie = loaded(streamWithGap());
    QVERIFY(movie);
    const std::vector<qint16> played = playedSound(movie, 8);
    QCOMPARE(framesOf(played, 1, 3), stereo(toneSamples(0, 3 * samplesPerFrame, 1000)));
    QVERIFY(silent(framesOf(played, 4, 2)));
    // After the gap the stream starts again with its frame.
    QCOMPARE(framesOf(played, 6, 1), stereo(toneSamples(5 * samplesPerFrame, samplesPerFrame, 1000)));
}

// A sprite of three frames with its own stream, on a root timeline of five: the stream plays with
// the sprite's frames and starts again when the sprite loops.
void tst_SoundMixer::spriteStreamsSound()
{
    swf::MovieWriter sprite;
    streamHead(sprite);
    for (int frame = 0; frame < 3; ++frame) {
        streamBlock(sprite, toneSamples(frame * samplesPerFrame, samplesPerFrame, 1000));
        sprite.showFrame();
    }
    swf::MovieWriter movie = soundMovie();
    // The sprite's stream head and blocks lie inside the sprite, and the root timeline has none of
    // its own. hasStreamSound() must still report a stream.
    movie.defineSprite(2, 3, sprite);
    movie.placeObject(place(1, 2));
    for (int frame = 0; frame < 5; ++frame)
        movie.showFrame();
    const auto loadedMovie = loaded(movie.movie());
    QVERIFY(loadedMovie);
    QVERIFY(loadedMovie->hasStreamSound());
    const std::vector<qint16> played = playedSound(loadedMovie, 5);
    QCOMPARE(framesOf(played, 1, 3), stereo(toneSamples(0, 3 * samplesPerFrame, 1000)));
    QCOMPARE(framesOf(played, 4, 2), stereo(toneSamples(0, 2 * samplesPerFrame, 1000)));
}

void tst_SoundMixer::eventSoundInfo_data()
{
    QTest::addColumn<Info>("info");
    QTest::addColumn<Info>("thenOnFrame2");
    // The left and right samples expected from the start of frame 1 on.
    QTest::addColumn<std::vector<qint16>>("expected");

    const QByteArray tone = toneSamples(0, 1000, 1000);
    const std::vector<qint16> once = stereo(tone);
    const auto repeated = [&](int times) {
        std::vector<qint16> all;
        for (int i = 0; i < times; ++i)
            all.insert(all.end(), once.begin(), once.end());
        return all;
    };
    // The tone is 16-bit mono, two bytes a sample, hence the factors of 2. The in point 200 is
    // included and the out point 800 is not, which leaves 600 samples.
    const std::vector<qint16> middle = stereo(tone.mid(200 * 2, 600 * 2));
    std::vector<qint16> leftOnly = once;
    for (std::size_t i = 1; i < leftOnly.size(); i += 2)
        leftOnly[i] = 0;
    std::vector<qint16> fadingIn = once;
    // Left and right share one level, so the position is i / 2. At position 250 the level is 32768
    // * 250 / 1000 = 8192, a quarter of full volume, which is where the straight line between the
    // two envelope points lies.
    for (std::size_t i = 0; i < fadingIn.size(); ++i)
        fadingIn[i] = qint16(fadingIn[i] * qint64(32768 * qint64(i / 2) / 1000) / 32768);

    QTest::newRow("plain") << Info{} << Info{} << once;
    QTest::newRow("three loops") << Info{false, false, {}, {}, 3, {}} << Info{} << repeated(3);
    QTest::newRow("in and out points") << Info{false, false, 200, 800, {}, {}} << Info{} << middle;
    QTest::newRow("envelope on the left only") << Info{false, false, {}, {}, {}, {{0, 32768, 0}}} << Info{} << leftOnly;
    QTest::newRow("envelope fading in") << Info{false, false, {}, {}, {}, {{0, 0, 0}, {1000, 32768, 32768}}} << Info{}
                                        << fadingIn;
    // Long enough to reach frame 2: a stop there cuts it, a second start without multiples is ignored.
    const std::vector<qint16> fiveTimes = repeated(5);
    QTest::newRow("stopped on frame 2") << Info{false, false, {}, {}, 5, {}} << Info{true, false, {}, {}, {}, {}}
                                        << std::vector<qint16>(fiveTimes.begin(),
                                                               fiveTimes.begin() + samplesPerFrame * 2);
    QTest::newRow("no multiple") << Info{false, false, {}, {}, 5, {}} << Info{false, true, {}, {}, {}, {}}
                                 << repeated(5);
}

void tst_SoundMixer::eventSoundInfo()
{
    QFETCH(Info, info);
    QFETCH(Info, thenOnFrame2);
    QFETCH(std::vector<qint16>, expected);
    swf::MovieWriter writer = soundMovie();
    defineSound(writer, 1, toneSamples(0, 1000, 1000));
    startSound(writer, 1, info);
    writer.showFrame();
    // A default Info means that nothing more happens on frame 2, so the tag is written only when
    // one of the two flags is set.
    if (thenOnFrame2.syncStop || thenOnFrame2.syncNoMultiple)
        startSound(writer, 1, thenOnFrame2);
    writer.showFrame();
    // The action belongs to the third and last frame. Without the stop the timeline would return
    // to frame 1 during the four frames played and start the sound a second time.
    writer.doAction(swf::ActionWriter().stop().end().data());
    writer.showFrame();
    const auto movie = loaded(writer.movie());
    QVERIFY(movie);
    std::vector<qint16> played = playedSound(movie, 4);
    // This must come before the next check, whose range starts expected.size() values into the
    // sound. What follows the expected samples has to be silence, so a sound that runs on too long
    // fails as well.
    QVERIFY(played.size() >= expected.size());
    QVERIFY(silent(std::vector<qint16>(played.begin() + std::ptrdiff_t(expected.size()), played.end())));
    played.resize(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Scaling by an envelope may round either way, so a difference of one step is accepted.
        if (std::abs(played[i] - expected[i]) > 1)
            QFAIL(qPrintable(QStringLiteral("sample %1: %2 instead of %3").arg(i).arg(played[i]).arg(expected[i])));
    }
}

void tst_SoundMixer::streamCodecsPlay_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::newRow("SWF ADPCM") << "adpcm_swf" << 22050;
    QTest::newRow("Nellymoser 16 kHz") << "nellymoser" << 16000;
    QTest::newRow("8-bit PCM") << "pcm_u8" << 11025;
    QTest::newRow("16-bit PCM") << "pcm_s16le" << 44100;
}

// A 660 Hz tone encoded by ffmpeg into FLV, its packets turned into one SoundStreamBlock per frame
// (the packet's first byte is the SoundStreamHead's format byte): the tone plays in every frame
// while blocks come, and the position stays that of the frames.
void tst_SoundMixer::streamCodecsPlay()
{
    QFETCH(QString, codec);
    QFETCH(int, rate);
    testsupport::FfmpegFixture ffmpeg;
    if (!ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray flv = ffmpeg.make(codec + QStringLiteral(".flv"),
                                       {"-f", "lavfi", "-i", QStringLiteral("sine=f=660:sample_rate=%1:d=4").arg(rate),
                                        "-ac", "1", "-c:a", codec, "-f", "flv"});
    QVERIFY2(!flv.isEmpty(), qPrintable(ffmpeg.lastError()));
    QList<testsupport::FlvPacket> packets = testsupport::readFlvPackets(flv);
    packets.removeIf([](const testsupport::FlvPacket &packet) { return packet.kind != testsupport::FlvPacket::Audio; });
    QVERIFY(packets.size() >= 10);
    swf::MovieWriter writer = soundMovie();
    QByteArray head;
    // One byte serves for both the playback and the stream format, and the two zero bytes are the
    // sample count. The bits are codec, rate, sample size and channels: 0x1A would split into
    // codec 1, rate 2, the 16-bit flag set and the stereo flag clear.
    head.append(packets[0].data[0]).append(packets[0].data[0]).append(char(0)).append(char(0));
    writer.tag(swf::TagCode::SoundStreamHead2, head);
    // Whole packets, as many a frame as keep the stream ahead of its frames.
    const auto format = media::AudioFormat::fromSwf(quint8(head[1]) >> 4, (quint8(head[1]) >> 2) & 3,
                                                    quint8(head[1]) & 2, quint8(head[1]) & 1);
    QVERIFY(format);
    qint64 fed = 0;
    qsizetype next = 0;
    const int frames = 40;
    for (int frame = 1; frame <= frames; ++frame) {
        QByteArray block;
        // The first comparison is fed / sampleRate < frame / soundFrameRate without the divisions:
        // packets are added until the sound fed lasts to the end of this frame. ADPCM gets at most
        // one packet a block, because its data opens with a header that must not turn up in the
        // middle.
        while (next < packets.size() && fed * soundFrameRate < qint64(frame) * format->sampleRate &&
               (block.isEmpty() || format->codec != media::AudioCodec::Adpcm)) {
            const QByteArray body = packets[next++].data.sliced(1);
            fed += format->sampleCount(body, media::SoundSource::StreamBlock);
            block += body;
        }
        // A packet can last longer than a frame. When the stream is already ahead, the frame gets
        // no block and the samples sent before have to carry the tone through it.
        if (!block.isEmpty())
            streamBlock(writer, block);
        writer.showFrame();
    }
    const auto movie = loaded(writer.movie());
    QVERIFY(movie);
    const std::vector<qint16> played = playedSound(movie, frames);
    QCOMPARE(qint64(played.size() / 2), qint64(frames) * samplesPerFrame);
    for (int frame = 3; frame <= 30; frame += 9) {
        const double amplitude = toneAmplitude(played, 0, 660, 44100, (frame - 1) * samplesPerFrame, samplesPerFrame);
        QVERIFY2(amplitude > 2000, qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(amplitude)));
    }
}

// ffmpeg's SWF muxer writes MP3 stream sound as the sample content has it.
void tst_SoundMixer::mp3StreamSeeksLikePlaying()
{
    testsupport::FfmpegFixture ffmpeg;
    if (!ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray bytes =
        ffmpeg.make(QStringLiteral("tone.swf"), {"-f",   "lavfi", "-i",   "color=c=black:s=64x48:r=15:d=4",
                                                 "-f",   "lavfi", "-i",   "sine=f=660:sample_rate=22050:d=4",
                                                 "-c:v", "flv",   "-c:a", "libmp3lame",
                                                 "-ar",  "22050", "-ac",  "1",
                                                 "-b:a", "48k",   "-f",   "swf"});
    QVERIFY2(!bytes.isEmpty(), qPrintable(ffmpeg.lastError()));
    const auto movie = loaded(bytes);
    QVERIFY(movie);
    QVERIFY(movie->hasStreamSound());
    const std::vector<qint16> played = playedSound(movie, 50);
    QCOMPARE(qint64(played.size() / 2), qint64(50) * samplesPerFrame);
    playback::Player player(movie);
    player.setSoundEnabled(true);
    for (int frame : {40, 12, 30}) {
        player.gotoFrame(frame);
        const std::vector<qint16> seeked = player.takeSound();
        const std::vector<qint16> expected = framesOf(played, frame, 1);
        QCOMPARE(seeked.size(), expected.size());
        const double wanted = toneAmplitude(expected, 0, 660, 44100, 0, samplesPerFrame);
        const double got = toneAmplitude(seeked, 0, 660, 44100, 0, samplesPerFrame);
        // MP3 frames draw on data from the frames before them, so decoding from the middle need
        // not give identical samples. The strength of the tone is compared instead: for 3000
        // wanted, anything between 2700 and 3300 passes. The lower limit of 1000 keeps two silent
        // pieces from counting as equal.
        QVERIFY2(wanted > 1000 && std::abs(got - wanted) < wanted * 0.1,
                 qPrintable(QStringLiteral("frame %1: %2 against %3").arg(frame).arg(got).arg(wanted)));
    }
}

// Ten MP3 frames in the middle of a stream are garbage: the frames go on, and the sound comes back after them.
void tst_SoundMixer::damagedMp3GoesOn()
{
    testsupport::FfmpegFixture ffmpeg;
    if (!ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    QByteArray bytes =
        ffmpeg.make(QStringLiteral("damaged.swf"), {"-f",   "lavfi", "-i",   "color=c=black:s=64x48:r=15:d=3",
                                                    "-f",   "lavfi", "-i",   "sine=f=660:sample_rate=22050:d=3",
                                                    "-c:v", "flv",   "-c:a", "libmp3lame",
                                                    "-ar",  "22050", "-ac",  "1",
                                                    "-b:a", "48k",   "-f",   "swf"});
    QVERIFY2(!bytes.isEmpty(), qPrintable(ffmpeg.lastError()));
    // The MP3 frame headers (MPEG-2 Layer III) from the 20th to the 29th and what follows them.
    int seen = 0;
    for (qsizetype at = bytes.indexOf("\xff\xf3"); at >= 0; at = bytes.indexOf("\xff\xf3", at + 1)) {
        ++seen;
        // At 48 kbit/s and 22050 Hz an MP3 frame is about 72 * 48000 / 22050 = 156 bytes, so 100
        // bytes destroy the header and much of the data but stop short of the next header.
        // Overwriting in place keeps the file's length, and with it the tag lengths.
        if (seen >= 20 && seen < 30)
            std::fill(bytes.begin() + at, bytes.begin() + std::min<qsizetype>(at + 100, bytes.size()), char(0x55));
    }
    const auto movie = loaded(bytes);
    QVERIFY(movie);
    const std::vector<qint16> played = playedSound(movie, 40);
    QCOMPARE(qint64(played.size() / 2), qint64(40) * samplesPerFrame);
    // Ten MP3 frames of 576 samples last 0.26 seconds, about four movie frames, and the damage
    // starts near half a second. Frame 36 lies well beyond it.
    QVERIFY(toneAmplitude(played, 0, 660, 44100, 35 * samplesPerFrame, samplesPerFrame) > 1000);
}

QTEST_MAIN(tst_SoundMixer)
#include "tst_soundmixer.moc"
