#pragma once

#include "media/audioformat.h"
#include "media/videoformat.h"

#include <QByteArrayView>

#include <map>

namespace playback {

// A DefineSound as the mixer plays it: the codec and the sound data, into the movie's bytes.
struct EventSound
{
    media::AudioFormat format;
    QByteArrayView data;
};

// A DefineVideoStream and the VideoFrame tags of its stream, wherever in the movie they lie.
struct VideoStream
{
    media::VideoFormat format;
    bool smoothing = false;
    std::map<int, QByteArrayView> frames; // by FrameNum
};

} // namespace playback
