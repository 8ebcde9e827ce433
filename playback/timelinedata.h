#pragma once

#include "media/audioformat.h"
#include "swf/basictypes.h"
#include "swf/sound.h"

#include <QByteArrayView>

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace playback {

// One PlaceObject, decoded once at load. Absent fields leave an existing object's value as it is.
struct Placement
{
    quint16 depth = 0;
    bool modifies = false; // the move flag: the depth is expected to hold an object already
    std::optional<quint16> characterId;
    std::optional<swf::Matrix> matrix;
    std::optional<swf::ColorTransform> colorTransform;
    std::optional<quint16> ratio;
    std::optional<quint16> clipDepth;
    std::optional<QString> name;
    std::optional<bool> visible; // PlaceObject3
};

struct DisplayCommand
{
    enum class Kind { Place, Remove };
    Kind kind = Kind::Place;
    Placement placement; // only the depth counts for Remove
};

// The frame actions the engine runs. Frame numbers are 1-based.
struct FrameAction
{
    enum class Kind { Stop, Play, GotoFrame, GotoLabel, NextFrame, PrevFrame };
    Kind kind = Kind::Stop;
    int frame = 0;
    QString label;
};

// A StartSound: the DefineSound to start or stop, and how.
struct SoundStart
{
    quint16 soundId = 0;
    swf::SoundInfo info;
};

struct FrameData
{
    std::vector<DisplayCommand> commands;
    std::vector<FrameAction> actions;          // all DoAction tags of the frame, in tag order
    std::optional<QByteArrayView> streamBlock; // the frame's SoundStreamBlock body, into the movie's bytes
    std::vector<SoundStart> soundStarts;
};

// The root timeline or a sprite's, as read from the movie.
// Flash matches frame labels ignoring the case of ASCII letters only.
QString labelKey(const QString &label);

struct TimelineData
{
    std::vector<FrameData> frames;
    std::map<QString, int> labels;                  // labelKey() -> 1-based frame; the first frame of a label wins
    std::optional<media::AudioFormat> streamFormat; // from the timeline's SoundStreamHead

    int frameCount() const { return int(frames.size()); }
    std::optional<int> frameOfLabel(const QString &label) const;
};

} // namespace playback
