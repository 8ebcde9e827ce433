#pragma once

#include "playback/timelinedata.h"
#include "render/bitmapfilters.h"
#include "render/drawing.h"
#include "render/scriptbitmap.h"
#include "swf/basictypes.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace playback {

struct DisplayObject;
struct EditTextData;
class Movie;

// A timeline being played: the root's or a sprite instance's. A plain value, so a whole stage can be
// copied into a snapshot and restored.
struct TimelineState
{
    const TimelineData *data = nullptr;
    // Whose characters its placements and scripts name: its parent's, or the movie a load put in it.
    const Movie *movie = nullptr;
    int currentFrame = 0; // 1-based; 0 before the first frame has run
    bool playing = true;
    int nesting = 0;                          // how many sprites this timeline is inside: the root's is 0
    quint64 serial = 0;                       // the order it was made in: each frame runs the newest first
    std::map<int, DisplayObject> displayList; // by depth; drawn in ascending order
    render::Drawing drawing;                  // a script's, drawn under the display list
};

// Where a clip waits for its unload events once off the stage: below every depth a movie may use.
inline constexpr int unloadingDepth(int depth) { return -(depth + 1); }
inline constexpr bool isUnloadingDepth(int depth) { return depth < 0; }

struct DisplayObject
{
    quint16 characterId = 0;
    swf::Matrix matrix;
    swf::ColorTransform colorTransform;
    quint16 ratio = 0;
    bool hasRatio = false; // a placement gave the ratio; a video without one follows its timeline
    quint16 clipDepth = 0; // masks the depths above this one up to clipDepth
    QString name;
    bool visible = true;
    std::shared_ptr<const render::BitmapFilters> filters; // none when empty
    swf::BlendMode blendMode = swf::BlendMode::Normal;
    int placeFrame = 0;         // the parent's frame that placed this character, for rewinds; 0 for a script's clip
    bool movedByScript = false; // by position, scale, rotation or depth: placements no longer move it
    ClipEventHandlers clipActions;
    std::optional<QString> text; // a text field's, once a script set it; before, its initial text
    // A text field a script made or changed; the others are the movie's definitions.
    std::shared_ptr<const EditTextData> field;
    // A BitmapData attached by a script, drawn at its pixels' size; its pixels change as the script writes.
    std::shared_ptr<const render::ScriptBitmap> bitmap;
    bool smoothing = false;
    std::unique_ptr<TimelineState> timeline; // sprites only

    DisplayObject() = default;
    DisplayObject(DisplayObject &&) = default;
    DisplayObject &operator=(DisplayObject &&) = default;
    DisplayObject(const DisplayObject &other);
    DisplayObject &operator=(const DisplayObject &other);
    ~DisplayObject() = default;
};

// Everything playing: the root timeline, the levels movies were loaded into above it (_level1 and
// up, drawn over it in their order) and the count of frames shown since the start.
struct StageState
{
    TimelineState root;
    std::map<int, TimelineState> levels;
    quint64 tick = 0;
};

} // namespace playback
