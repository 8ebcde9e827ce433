#include "tests/playback/soundfixtures.h"

#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace fixtures {

QByteArray toneSamples(int first, int count, double frequency, int amplitude)
{
    QByteArray samples(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * (first + i) / soundRate;
        qToLittleEndian(qint16(std::lround(amplitude * std::sin(phase))), samples.data() + i * 2);
    }
    return samples;
}

void streamHead(swf::MovieWriter &movie)
{
    // Playback and stream: 44 kHz, 16-bit, mono; the stream in format 3 (little-endian PCM).
    QByteArray head;
    head.append(char(0x0e)).append(char(0x3e));
    head.append(char(samplesPerFrame & 0xff)).append(char(samplesPerFrame >> 8));
    movie.tag(swf::TagCode::SoundStreamHead2, head);
}

void streamBlock(swf::MovieWriter &movie, const QByteArray &samples)
{
    movie.tag(swf::TagCode::SoundStreamBlock, samples, true);
}

void defineSound(swf::MovieWriter &movie, quint16 id, const QByteArray &samples)
{
    swf::ByteWriter body;
    body.u16(id).u8(0x3e).u32(quint32(samples.size() / 2)).bytes(samples);
    movie.tag(swf::TagCode::DefineSound, body.data(), true);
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
    for (qsizetype i = 0; i + 1 < monoSamples.size(); i += 2) {
        const qint16 value = qFromLittleEndian<qint16>(monoSamples.constData() + i);
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

} // namespace fixtures
