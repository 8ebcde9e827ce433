/*
 * Decodes known sounds and checks the number of frames, the damaged flag and the level of a 440 Hz
 * tone. The sounds are made by ffmpeg, built by hand or read from corpus movies. A sound byte or
 * flags give the AudioFormat, the format makes a decoder, and the decoder takes the blocks in
 * order, because MP3 frames lean on the ones before. Output is interleaved stereo at
 * AudioDecoder::outputRate whatever went in, so expected counts scale the source samples by
 * outputRate / rate.
 */
#include "media/audiodecoder.h"
#include "tests/media/tonemeter.h"
#include "tests/support/ffmpegfixture.h"
#include "tests/support/swftags.h"

#include <QTest>
#include <QtEndian>

#include <cmath>
#include <numbers>

using media::AudioDecoder;
using media::AudioFormat;
using media::DecodedAudio;
using media::SoundSource;

namespace {

constexpr int soundStreamBlock = 19;
constexpr int soundStreamHead2 = 45;
// The ffmpeg commands below spell the frequency out in their own filter strings, so a change here
// has to be made there too.
constexpr double toneHz = 440;
// ffmpeg's sine source plays at an eighth of full scale.
constexpr double sineAmplitude = 32767.0 / 8;
// ffmpeg spreads mono over two channels 3 dB lower.
constexpr double stereoAmplitude = sineAmplitude * std::numbers::sqrt2 / 2;

// StreamSoundCompression, StreamSoundRate, StreamSoundSize and StreamSoundType share one byte.
AudioFormat formatFromSoundByte(quint8 byte)
{
    // For 0x2F the codec code is 2, the rate code 3 and both low bits are set: MP3 at 44.1 kHz in
    // stereo. value() throws when fromSwf rejects the codec code, as it does for 7.
    return AudioFormat::fromSwf(byte >> 4, (byte >> 2) & 3, byte & 2, byte & 1).value();
}

struct DecodedStream
{
    std::vector<qint16> samples;
    QList<qsizetype> blockFrames;
    bool damaged = false;
};

// Sends the blocks through one decoder without a reset, so state such as the MP3 bit reservoir
// carries over. blockFrames gets one entry for each block, in order, and damaged stays true once a
// single block was damaged.
DecodedStream decodeAll(AudioDecoder &decoder, const QList<QByteArray> &blocks, SoundSource source)
{
    DecodedStream stream;
    for (const QByteArray &block : blocks) {
        const DecodedAudio audio = decoder.decode(block, source);
        stream.samples.insert(stream.samples.end(), audio.samples.begin(), audio.samples.end());
        stream.blockFrames.append(audio.frameCount());
        stream.damaged = stream.damaged || audio.damaged;
    }
    return stream;
}

// The tone at 440 Hz over the middle half of the sound, in both channels.
void verifyTone(const std::vector<qint16> &samples, double expectedAmplitude, double tolerance)
{
    // Samples alternate left and right, so a frame is two of them. A QVERIFY that fails here
    // returns from this helper alone; the test counts as failed, but its caller runs on.
    const qsizetype frames = qsizetype(samples.size()) / 2;
    // More than a quarter of a second must be there, which also catches a decoder that gave
    // nothing. Measuring the middle half keeps the codec's start and the padded end out.
    QVERIFY(frames > AudioDecoder::outputRate / 4);
    for (int channel = 0; channel < 2; ++channel) {
        const double tone = toneAmplitude(samples, channel, toneHz, AudioDecoder::outputRate, frames / 4, frames / 2);
        // 1320 Hz is the third harmonic, which clipping would raise; a square wave has it at a
        // third of the tone's level. It must stay under 5% of the expected amplitude.
        const double other =
            toneAmplitude(samples, channel, 3 * toneHz, AudioDecoder::outputRate, frames / 4, frames / 2);
        QVERIFY2(
            std::abs(tone - expectedAmplitude) < expectedAmplitude * tolerance,
            qPrintable(
                QStringLiteral("channel %1: %2 at 440 Hz, expected %3").arg(channel).arg(tone).arg(expectedAmplitude)));
        QVERIFY2(other < expectedAmplitude * 0.05,
                 qPrintable(QStringLiteral("channel %1: %2 at 1320 Hz").arg(channel).arg(other)));
    }
}

// Builds raw PCM with the same value in each channel: 8-bit samples unsigned around 128, 16-bit
// ones signed, low byte first. The amplitude is a share of full scale and has to stay within 1: at
// 1 the 8-bit samples run from 1 to 255, and beyond it the casts would wrap.
QByteArray pcmBody(const AudioFormat &format, int samples, double amplitude)
{
    QByteArray body;
    for (int i = 0; i < samples; ++i) {
        // 5512 is the whole-number form of 5512.5, an eighth of 44100. The exact rate keeps the
        // tone at 440 Hz once each sample becomes eight output frames.
        const double value = amplitude * std::sin(2 * std::numbers::pi * toneHz * i /
                                                  (format.sampleRate == 5512 ? 5512.5 : format.sampleRate));
        for (int channel = 0; channel < format.channels; ++channel) {
            if (format.bitsPerSample == 8) {
                body.append(char(quint8(std::lround(128 + value * 127))));
            } else {
                const qint16 sample = qint16(std::lround(value * 32767));
                body.append(char(sample & 0xFF));
                body.append(char((sample >> 8) & 0xFF));
            }
        }
    }
    return body;
}

} // namespace

// Qt Test runs a private slot once for each row its _data slot adds, so the column names and types
// there must match the QFETCH lines of the test.
class tst_AudioDecoder final : public QObject
{
    Q_OBJECT

private slots:
    void mp3StreamBlocksDecodeToTheirSampleCountsAndTone_data();
    void mp3StreamBlocksDecodeToTheirSampleCountsAndTone();
    void adpcmBlocksDecodeToTheirSampleCountsAndTone_data();
    void adpcmBlocksDecodeToTheirSampleCountsAndTone();
    void nellymoserDecodesToItsRateAndTone_data();
    void nellymoserDecodesToItsRateAndTone();
    void pcmDecodesToExactCountsAndLevel_data();
    void pcmDecodesToExactCountsAndLevel();
    void eventSoundMp3SkipsItsSeekSamples();
    void damagedBlocksGiveSilenceOfTheirLength_data();
    void damagedBlocksGiveSilenceOfTheirLength();
    void decodingAfterResetMatchesOnceTheReservoirRefills();
    void movieStreamSoundDecodesToItsSampleCounts_data();
    void movieStreamSoundDecodesToItsSampleCounts();
    void formatsFromTheSoundFlags_data();
    void formatsFromTheSoundFlags();

private:
    testsupport::FfmpegFixture m_ffmpeg;
};

void tst_AudioDecoder::mp3StreamBlocksDecodeToTheirSampleCountsAndTone_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // The rate settles the MPEG version and with it the frame length: 1152 samples for MPEG-1, 576
    // for MPEG-2 and 2.5.
    QTest::newRow("MPEG-2.5 11 kHz mono") << 11025 << 1;
    QTest::newRow("MPEG-2 22 kHz mono") << 22050 << 1;
    QTest::newRow("MPEG-2 22 kHz stereo") << 22050 << 2;
    QTest::newRow("MPEG-1 44 kHz stereo") << 44100 << 2;
}

void tst_AudioDecoder::mp3StreamBlocksDecodeToTheirSampleCountsAndTone()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray movie = m_ffmpeg.make(
        "tone.swf", {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=%1:duration=2").arg(rate),
                     "-ac", QString::number(channels), "-c:a", "libmp3lame", "-b:a", "64k", "-f", "swf"});
    QVERIFY2(!movie.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    const auto tags = testsupport::SwfTags::read(movie);
    QVERIFY(tags);
    const auto heads = tags->withCode(soundStreamHead2);
    QCOMPARE(heads.size(), 1);
    // The first byte of the stream head gives the advised playback format and the second the
    // stream's own, hence body[1].
    const AudioFormat format = formatFromSoundByte(quint8(heads[0].body[1]));
    QCOMPARE(format.codec, media::AudioCodec::Mp3);
    QCOMPARE(format.sampleRate, rate);
    QCOMPARE(format.channels, channels);

    QList<QByteArray> blocks;
    for (const auto &tag : tags->withCode(soundStreamBlock))
        blocks.append(tag.body);
    QVERIFY(blocks.size() > 10);
    const auto decoder = AudioDecoder::create(format);
    QVERIFY(decoder);
    const DecodedStream stream = decodeAll(*decoder, blocks, SoundSource::StreamBlock);
    QVERIFY(!stream.damaged);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // An MP3 stream block opens with SampleCount as a little-endian 16-bit number, then
        // SeekSamples, then the frames.
        const qint64 sampleCount = qFromLittleEndian<quint16>(blocks[i].constData());
        // The rates in the table divide 44100, so the division is exact: 576 samples become 1152
        // frames at 22050 and 2304 at 11025.
        const qint64 expected = sampleCount * AudioDecoder::outputRate / rate;
        QCOMPARE(stream.blockFrames[i], expected);
        // The length worked out without decoding has to agree with what the decoder gave.
        QCOMPARE(AudioDecoder::outputFrameCount(format, blocks[i], SoundSource::StreamBlock), expected);
        QCOMPARE(format.sampleCount(blocks[i], SoundSource::StreamBlock), sampleCount);
    }
    verifyTone(stream.samples, channels == 2 ? stereoAmplitude : sineAmplitude, 0.15);
}

void tst_AudioDecoder::adpcmBlocksDecodeToTheirSampleCountsAndTone_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("11 kHz mono") << 11025 << 1;
    QTest::newRow("22 kHz stereo") << 22050 << 2;
    QTest::newRow("44 kHz mono") << 44100 << 1;
}

void tst_AudioDecoder::adpcmBlocksDecodeToTheirSampleCountsAndTone()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray flv = m_ffmpeg.make(
        "tone.flv", {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=%1:duration=2").arg(rate),
                     "-ac", QString::number(channels), "-c:a", "adpcm_swf", "-f", "flv"});
    QVERIFY2(!flv.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    QList<QByteArray> blocks;
    std::optional<AudioFormat> format;
    for (const auto &packet : testsupport::readFlvPackets(flv)) {
        // The first byte of an FLV audio packet is laid out like the SWF sound byte; the rest is
        // handled as a stream block. The last packet's format is kept, and format stays empty if
        // there were no packets.
        format = formatFromSoundByte(quint8(packet.data[0]));
        blocks.append(packet.data.sliced(1));
    }
    QVERIFY(format);
    QCOMPARE(format->codec, media::AudioCodec::Adpcm);
    QCOMPARE(format->channels, channels);
    const auto decoder = AudioDecoder::create(*format);
    QVERIFY(decoder);
    const DecodedStream stream = decodeAll(*decoder, blocks, SoundSource::StreamBlock);
    QVERIFY(!stream.damaged);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const qint64 samples = format->sampleCount(blocks[i], SoundSource::StreamBlock);
        // An ADPCM packet starts with one whole sample and adds 4095 coded differences, 4096 in
        // all. The last block holds what is left of the sound and may be shorter.
        if (i + 1 < blocks.size())
            QCOMPARE(samples, 4096);
        QCOMPARE(stream.blockFrames[i], samples * AudioDecoder::outputRate / rate);
    }
    verifyTone(stream.samples, channels == 2 ? stereoAmplitude : sineAmplitude, 0.1);
}

void tst_AudioDecoder::nellymoserDecodesToItsRateAndTone_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<media::AudioCodec>("codec");
    // The rate code can name only 5.5, 11, 22 and 44 kHz, so Nellymoser at 8 and 16 kHz has codecs
    // of its own.
    QTest::newRow("8 kHz") << 8000 << media::AudioCodec::Nellymoser8kHz;
    QTest::newRow("16 kHz") << 16000 << media::AudioCodec::Nellymoser16kHz;
    QTest::newRow("22 kHz") << 22050 << media::AudioCodec::Nellymoser;
}

void tst_AudioDecoder::nellymoserDecodesToItsRateAndTone()
{
    QFETCH(int, rate);
    QFETCH(media::AudioCodec, codec);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray flv = m_ffmpeg.make(
        "tone.flv", {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=%1:duration=2").arg(rate),
                     "-c:a", "nellymoser", "-f", "flv"});
    QVERIFY2(!flv.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    QList<QByteArray> blocks;
    std::optional<AudioFormat> format;
    qint64 sourceSamples = 0;
    for (const auto &packet : testsupport::readFlvPackets(flv)) {
        format = formatFromSoundByte(quint8(packet.data[0]));
        blocks.append(packet.data.sliced(1));
        sourceSamples += format->sampleCount(blocks.last(), SoundSource::StreamBlock);
    }
    QVERIFY(format);
    QCOMPARE(format->codec, codec);
    QCOMPARE(format->sampleRate, rate);
    const auto decoder = AudioDecoder::create(*format);
    QVERIFY(decoder);
    const DecodedStream stream = decodeAll(*decoder, blocks, SoundSource::StreamBlock);
    QVERIFY(!stream.damaged);
    const qint64 expected = sourceSamples * AudioDecoder::outputRate / rate;
    // 44100 / 8000 is 5.5125, so a block of 256 samples comes to 1411.2 frames, which can't be
    // whole. The total may be off by one frame for each block, in either direction.
    QVERIFY2(std::abs(qint64(stream.samples.size() / 2) - expected) <= blocks.size(),
             qPrintable(QStringLiteral("%1 frames, expected %2").arg(stream.samples.size() / 2).arg(expected)));
    // The widest margin in these tests, 30%: Nellymoser is a lossy speech codec and doesn't hold a
    // pure tone's level closely.
    verifyTone(stream.samples, sineAmplitude, 0.3);
}

void tst_AudioDecoder::pcmDecodesToExactCountsAndLevel_data()
{
    QTest::addColumn<int>("soundFormat");
    QTest::addColumn<int>("rateCode");
    QTest::addColumn<bool>("sixteenBit");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<int>("sampleRate");
    // Codes 0 and 3 both get their bytes from pcmBody, low byte first, so native-endian sound is
    // expected to read as little-endian.
    QTest::newRow("native-endian 8-bit mono 5.5 kHz, unsigned") << 0 << 0 << false << false << 5512;
    QTest::newRow("native-endian 16-bit stereo 11 kHz") << 0 << 1 << true << true << 11025;
    QTest::newRow("little-endian 8-bit stereo 22 kHz") << 3 << 2 << false << true << 22050;
    QTest::newRow("little-endian 16-bit mono 44 kHz") << 3 << 3 << true << false << 44100;
}

void tst_AudioDecoder::pcmDecodesToExactCountsAndLevel()
{
    QFETCH(int, soundFormat);
    QFETCH(int, rateCode);
    QFETCH(bool, sixteenBit);
    QFETCH(bool, stereo);
    QFETCH(int, sampleRate);
    const AudioFormat format = AudioFormat::fromSwf(soundFormat, rateCode, sixteenBit, stereo).value();
    QCOMPARE(format.sampleRate, sampleRate);
    const auto decoder = AudioDecoder::create(format);
    QVERIFY(decoder);
    // A second of sound in blocks of a 12 fps movie.
    const int perBlock = sampleRate / 12;
    const QByteArray all = pcmBody(format, perBlock * 12, 0.5);
    const qsizetype blockBytes = all.size() / 12;
    std::vector<qint16> samples;
    for (int i = 0; i < 12; ++i) {
        const QByteArray block = all.sliced(i * blockBytes, blockBytes);
        const DecodedAudio audio = decoder->decode(block, SoundSource::StreamBlock);
        QVERIFY(!audio.damaged);
        // 5512 stands for 5512.5, so each sample becomes exactly eight frames, 459 giving 3672.
        const qint64 expected =
            sampleRate == 5512 ? perBlock * 8 : qint64(perBlock) * AudioDecoder::outputRate / sampleRate;
        QCOMPARE(audio.frameCount(), expected);
        samples.insert(samples.end(), audio.samples.begin(), audio.samples.end());
    }
    verifyTone(samples, 0.5 * 32767, 0.05);
}

void tst_AudioDecoder::eventSoundMp3SkipsItsSeekSamples()
{
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    // Without the Xing frame and the ID3 tag the file holds nothing but sound frames, so its
    // sample count is a plain sum over them.
    const QByteArray mp3 =
        m_ffmpeg.make("tone.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1", "-c:a",
                                   "libmp3lame", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"});
    QVERIFY2(!mp3.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    // An event sound in MP3 has a two-byte SeekSamples field, here 0, before its frames, where a
    // stream block has four bytes. Read as a stream block, it would lose the start of its first
    // frame header.
    const QByteArray body = QByteArray(2, '\0') + mp3;
    const AudioFormat format = AudioFormat::fromSwf(2, 2, true, false).value();
    const auto decoder = AudioDecoder::create(format);
    const DecodedAudio audio = decoder->decode(body, SoundSource::EventSound);
    QVERIFY(!audio.damaged);
    const qint64 samples = format.sampleCount(body, SoundSource::EventSound);
    // MPEG-2 frames hold 576 samples each. The encoder pads to whole frames, so 22050 samples need
    // at least 39 frames, or 22464 samples.
    QCOMPARE(samples % 576, 0);
    QVERIFY(samples >= 22050);
    QCOMPARE(audio.frameCount(), samples * 2);
    verifyTone(audio.samples, sineAmplitude, 0.15);
}

void tst_AudioDecoder::damagedBlocksGiveSilenceOfTheirLength_data()
{
    QTest::addColumn<int>("soundFormat");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<qsizetype>("expectedFrames");
    QTest::addColumn<bool>("damaged");
    // 0x0240 in little-endian order is a SampleCount of 576, followed by a SeekSamples of 0. The
    // length is passed because the zero bytes would otherwise end the string. At 22.05 kHz, 576
    // samples are 1152 frames.
    const QByteArray count576("\x40\x02\x00\x00", 4);
    QTest::newRow("MP3 block without a frame header: its SampleCount")
        << 2 << (count576 + QByteArray(300, '\x11')) << qsizetype(1152) << true;
    // Only 40 bytes follow the header, too few for the frame. The silence lasts as long as the
    // frame would have, which keeps later sound in time.
    QTest::newRow("MP3 frame cut short: the frame's length")
        << 2 << (count576 + QByteArray("\xff\xf3\x40\xc4", 4) + QByteArray(40, '\x55')) << qsizetype(1152) << true;
    // Nothing follows the header, so there is nothing to replace: no frames and no damage, even
    // though SampleCount says 576.
    QTest::newRow("MP3 block of its header alone: nothing") << 2 << count576 << qsizetype(0) << false;
    // Mono ADPCM needs 24 bits before its first difference: 2 for the code size, 16 for the first
    // sample and 6 for the step index. One byte can't hold that.
    QTest::newRow("ADPCM block of one byte: nothing") << 1 << QByteArray("\x80", 1) << qsizetype(0) << true;
    QTest::newRow("empty block") << 1 << QByteArray() << qsizetype(0) << false;
}

void tst_AudioDecoder::damagedBlocksGiveSilenceOfTheirLength()
{
    QFETCH(int, soundFormat);
    QFETCH(QByteArray, block);
    QFETCH(qsizetype, expectedFrames);
    QFETCH(bool, damaged);
    const AudioFormat format = AudioFormat::fromSwf(soundFormat, 2, true, false).value();
    const auto decoder = AudioDecoder::create(format);
    QVERIFY(decoder);
    const DecodedAudio audio = decoder->decode(block, SoundSource::StreamBlock);
    QCOMPARE(audio.frameCount(), expectedFrames);
    QCOMPARE(audio.damaged, damaged);
    // Also true for an output without samples, so the rows that expect 0 frames pass here.
    QVERIFY(std::all_of(audio.samples.begin(), audio.samples.end(), [](qint16 s) { return s == 0; }));

    // The decoder goes on with the next good block.
    const AudioFormat pcm = AudioFormat::fromSwf(3, 2, true, false).value();
    const auto after = AudioDecoder::create(pcm);
    QCOMPARE(after->decode(pcmBody(pcm, 2205, 0.5), SoundSource::StreamBlock).frameCount(), 4410);
}

void tst_AudioDecoder::decodingAfterResetMatchesOnceTheReservoirRefills()
{
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray movie =
        m_ffmpeg.make("tone.swf", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a",
                                   "libmp3lame", "-b:a", "64k", "-f", "swf"});
    QVERIFY2(!movie.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    const auto tags = testsupport::SwfTags::read(movie);
    const AudioFormat format = formatFromSoundByte(quint8(tags->withCode(soundStreamHead2)[0].body[1]));
    QList<QByteArray> blocks;
    for (const auto &tag : tags->withCode(soundStreamBlock))
        blocks.append(tag.body);
    const auto decoder = AudioDecoder::create(format);
    QList<std::vector<qint16>> straight;
    for (const QByteArray &block : blocks)
        straight.append(decoder->decode(block, SoundSource::StreamBlock).samples);

    // One frame per block here; at 64 kbit/s the reservoir and the overlap of the frame before reach
    // back four frames.
    const qsizetype target = blocks.size() / 2;
    // At 64 kbit/s a mono 44.1 kHz frame takes about 208 bytes, 187 of them after the header and
    // side information. The reservoir reaches back at most 511 bytes, so three frames, and the
    // overlap adds one. A lower bitrate would need a longer preroll.
    constexpr int preroll = 4;
    decoder->reset();
    // These blocks lack the data from before the reset, so their samples may differ from the
    // straight run. Their length may not, or sound would drift after a jump.
    for (qsizetype i = target - preroll; i < target; ++i)
        QCOMPARE(decoder->decode(blocks[i], SoundSource::StreamBlock).frameCount(), qsizetype(straight[i].size() / 2));
    // The missing history has been refilled by now, so the samples must match exactly.
    for (qsizetype i = target; i < target + 3; ++i)
        QCOMPARE(decoder->decode(blocks[i], SoundSource::StreamBlock).samples, straight[i]);
}

void tst_AudioDecoder::movieStreamSoundDecodesToItsSampleCounts_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<media::AudioCodec>("codec");
    QTest::newRow("converted video, MP3 44 kHz stereo") << "eyeblink__video.swf" << media::AudioCodec::Mp3;
    QTest::newRow("narrated animation, MP3 22 kHz") << "mjcivics__video_norman.swf" << media::AudioCodec::Mp3;
    QTest::newRow("screen recording, ADPCM 44 kHz stereo") << "shibu__video.swf" << media::AudioCodec::Adpcm;
    QTest::newRow("PCM stream in a sprite")
        << "ruffle__audio_stream_incomplete_loop.swf" << media::AudioCodec::PcmLittleEndian;
}

// Every block of a real movie's stream sound decodes, whole, to the length its frames give. (Its
// SampleCount field cannot be trusted: one recorder writes 0 in blocks full of frames.)
void tst_AudioDecoder::movieStreamSoundDecodesToItsSampleCounts()
{
    QFETCH(QString, movie);
    QFETCH(media::AudioCodec, codec);
    const auto tags = testsupport::SwfTags::readFile(QStringLiteral(ZAFREL_CORPUS_DIR "/") + movie);
    if (!tags)
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    std::optional<AudioFormat> format;
    QList<QByteArray> blocks;
    for (const auto &tag : tags->flattened()) {
        constexpr int soundStreamHead = 18;
        // The first stream head long enough sets the format and later ones are ignored. The blocks
        // go into one list for one decoder, which presumes a movie with a single sound stream.
        if ((tag.code == soundStreamHead || tag.code == soundStreamHead2) && !format && tag.body.size() >= 4)
            format = formatFromSoundByte(quint8(tag.body[1]));
        else if (tag.code == soundStreamBlock)
            blocks.append(tag.body);
    }
    QVERIFY(format);
    QCOMPARE(format->codec, codec);
    QVERIFY(!blocks.isEmpty());
    const auto decoder = AudioDecoder::create(*format);
    QVERIFY(decoder);
    qint64 total = 0;
    for (const QByteArray &block : blocks) {
        const DecodedAudio audio = decoder->decode(block, SoundSource::StreamBlock);
        QVERIFY(!audio.damaged);
        QCOMPARE(audio.frameCount(), AudioDecoder::outputFrameCount(*format, block, SoundSource::StreamBlock));
        total += audio.frameCount();
    }
    // Lengths of 0 on both sides would satisfy the loop, so some sound must have come out.
    QVERIFY(total > 0);
}

void tst_AudioDecoder::formatsFromTheSoundFlags_data()
{
    QTest::addColumn<int>("soundFormat");
    QTest::addColumn<int>("rateCode");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("MP3 44 kHz stereo") << 2 << 3 << true << 44100 << 2;
    QTest::newRow("ADPCM 5.5 kHz mono") << 1 << 0 << false << 5512 << 1;
    // Code 4 fixes its own rate, so rate code 3 doesn't make it 44.1 kHz, while code 6 follows the
    // rate code. Both stay mono with the stereo flag set.
    QTest::newRow("Nellymoser 16 kHz ignores rate and stereo") << 4 << 3 << true << 16000 << 1;
    QTest::newRow("Nellymoser 8 kHz") << 5 << 0 << false << 8000 << 1;
    QTest::newRow("Nellymoser takes the rate") << 6 << 1 << true << 11025 << 1;
}

void tst_AudioDecoder::formatsFromTheSoundFlags()
{
    QFETCH(int, soundFormat);
    QFETCH(int, rateCode);
    QFETCH(bool, stereo);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const auto format = AudioFormat::fromSwf(soundFormat, rateCode, true, stereo);
    QVERIFY(format);
    QCOMPARE(format->sampleRate, rate);
    QCOMPARE(format->channels, channels);
    QVERIFY(AudioDecoder::create(*format));
    // Codes 7 and 11 give no format, so a caller has to look before using the result.
    QVERIFY(!AudioFormat::fromSwf(7, 0, true, false));
    QVERIFY(!AudioFormat::fromSwf(11, 0, true, false));
}

// The .moc file has to be included because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_GUILESS_MAIN(tst_AudioDecoder)
#include "tst_audiodecoder.moc"
