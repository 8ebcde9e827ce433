#pragma once

#include "swf/moviewriter.h"

#include <QByteArray>
#include <QColor>

#include <vector>

// Movies with sound for the playback and player suites: 16-bit little-endian PCM at 44100 Hz, so
// that every sample the mixer gives can be told from the movie's own.
namespace fixtures {

inline constexpr int soundRate = 44100;
inline constexpr int soundFrameRate = 15;
inline constexpr int samplesPerFrame = soundRate / soundFrameRate;

// `count` mono samples of a sine at `frequency`, from sample `first` of the tone on.
QByteArray toneSamples(int first, int count, double frequency, int amplitude = 16000);
// SoundStreamHead2 for mono 16-bit little-endian PCM at 44100 Hz.
void streamHead(swf::MovieWriter &movie);
void streamBlock(swf::MovieWriter &movie, const QByteArray &samples);
// DefineSound of mono 16-bit little-endian PCM at 44100 Hz.
void defineSound(swf::MovieWriter &movie, quint16 id, const QByteArray &samples);

// The stage black and silent for `silentFrames` frames, then white with a 1 kHz tone for
// `toneFrames` frames; then it stops. 15 frames per second.
QByteArray blackThenWhiteWithTone(int silentFrames, int toneFrames);

// The mono samples of a sine as the mixer gives them: both channels alike.
std::vector<qint16> stereo(const QByteArray &monoSamples);

} // namespace fixtures
