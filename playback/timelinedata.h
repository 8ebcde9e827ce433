#pragma once

#include "media/audioformat.h"
#include "render/bitmapfilters.h"
#include "swf/basictypes.h"
#include "swf/placeobject.h"
#include "swf/sound.h"

#include <QByteArrayView>

#include <QString>

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace playback {

// One handler of a placed clip's CLIPACTIONS: the events it answers (the format's flag bits) and its code.
struct ClipEventHandler
{
    quint32 events = 0;
    quint8 keyCode = 0; // for the key-press event
    QByteArray code;
};
using ClipEventHandlers = std::shared_ptr<const std::vector<ClipEventHandler>>;

// One PlaceObject, decoded once at load. Absent fields leave an existing object's value as it is.
struct Placement
{
    int depth = 0;         // a movie's go up to 65535; scripts place clips far higher
    bool modifies = false; // the move flag: the depth is expected to hold an object already
    std::optional<quint16> characterId;
    std::optional<swf::Matrix> matrix;
    std::optional<swf::ColorTransform> colorTransform;
    std::optional<quint16> ratio;
    std::optional<quint16> clipDepth;
    std::optional<QString> name;
    std::optional<bool> visible; // PlaceObject3
    std::optional<std::shared_ptr<const render::BitmapFilters>> filters;
    std::optional<swf::BlendMode> blendMode;
    ClipEventHandlers clipActions;
};

struct DisplayCommand
{
    enum class Kind { Place, Remove };
    Kind kind = Kind::Place;
    Placement placement; // only the depth counts for Remove
};

// The frame actions the engine runs. Frame numbers are 1-based. A DoAction that does more than move
// the timeline becomes one Script, run whole by the script host.
struct FrameAction
{
    enum class Kind { Stop, Play, GotoFrame, GotoLabel, NextFrame, PrevFrame, Script };
    Kind kind = Kind::Stop;
    int frame = 0;
    QString label;
    QByteArray code;
    int afterCommands = 0; // the frame's display commands that come before it: they run in tag order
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
    std::vector<QByteArray> initActions;       // DoInitAction bodies (without the sprite id), run once
    std::optional<QByteArrayView> streamBlock; // the frame's SoundStreamBlock body, into the movie's bytes
    std::vector<SoundStart> soundStarts;

    bool isEmpty() const
    {
        return commands.empty() && actions.empty() && initActions.empty() && !streamBlock && soundStarts.empty();
    }
};

// A timeline's frames. Most frames of a recording hold nothing, and a compressed file holds empty
// frames by the thousand for a few bytes: those cost an index entry here.
class FrameList final
{
public:
    const FrameData &operator[](qsizetype index) const; // 0-based
    qsizetype size() const { return qsizetype(m_slots.size()); }
    void append(FrameData frame);
    // The frames that hold something, in order.
    const std::vector<FrameData> &filled() const { return m_filled; }

private:
    static constexpr quint32 emptySlot = ~quint32(0);
    std::vector<quint32> m_slots; // into m_filled, or emptySlot
    std::vector<FrameData> m_filled;
};

// The root timeline or a sprite's, as read from the movie.
// Flash matches frame labels ignoring the case of ASCII letters only.
QString labelKey(const QString &label);

struct TimelineData
{
    FrameList frames;
    std::map<QString, int> labels;                  // labelKey() -> 1-based frame; the first frame of a label wins
    std::optional<media::AudioFormat> streamFormat; // from the timeline's SoundStreamHead

    int frameCount() const { return int(frames.size()); }
    std::optional<int> frameOfLabel(const QString &label) const;
};

} // namespace playback
