#include "tests/playback/soundfixtures.h"

#include "swf/actionwriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace fixtures {

namespace {

// 44 kHz, 16-bit, mono.
constexpr quint8 rate44k = 3;
constexpr swf::SoundFormat pcm{swf::SoundCompression::UncompressedLittleEndian, rate44k, true, false};

} // namespace

QByteArray toneSamples(int first, int count, double frequency, int amplitude)
{
    QByteArray samples(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        // The phase counts from the start of the tone, not of this piece. A frame of 2940 samples
        // holds 66 2/3 cycles at 1 kHz, so starting each block at phase 0 would break the wave at
        // the joins.
        const double phase = 2 * std::numbers::pi * frequency * (first + i) / soundRate;
        qToLittleEndian(qint16(std::lround(amplitude * std::sin(phase))), samples.data() + i * 2);
    }
    return samples;
}

void streamHead(swf::MovieWriter &movie)
{
    movie.soundStreamHead({2,
                           {swf::SoundCompression::UncompressedNativeEndian, rate44k, true, false},
                           pcm,
                           quint16(samplesPerFrame),
                           std::nullopt});
}

void streamBlock(swf::MovieWriter &movie, const QByteArray &samples)
{
    movie.tag(swf::TagCode::SoundStreamBlock, samples, true);
}

void defineSound(swf::MovieWriter &movie, quint16 id, const QByteArray &samples)
{
    movie.defineSound({id, pcm, quint32(samples.size() / 2), samples});
}

QByteArray blackThenWhiteWithTone(int silentFrames, int toneFrames)
{
    swf::MovieWriter movie(10, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20}, soundFrameRate * 256);
    movie.setBackgroundColor(rgba(Qt::black));
    streamHead(movie);
    movie.defineShape(rectangle(1, Qt::white, stage));
    for (int frame = 0; frame < silentFrames + toneFrames; ++frame) {
        if (frame < silentFrames) {
            streamBlock(movie, QByteArray(samplesPerFrame * 2, '\0'));
        } else {
            if (frame == silentFrames)
                movie.placeObject(place(1, 1));
            streamBlock(movie, toneSamples((frame - silentFrames) * samplesPerFrame, samplesPerFrame, 1000));
        }
        if (frame == silentFrames + toneFrames - 1)
            movie.doAction(swf::ActionWriter().stop().end().data());
        movie.showFrame();
    }
    return movie.movie();
}

std::vector<qint16> stereo(const QByteArray &monoSamples)
{
    std::vector<qint16> samples;
    // A last odd byte is half a sample and is left out.
    for (qsizetype i = 0; i + 1 < monoSamples.size(); i += 2) {
        const qint16 value = qFromLittleEndian<qint16>(monoSamples.constData() + i);
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

} // namespace fixtures
