#pragma once

#include "avm1/host.h"
#include "playback/displayobject.h"
#include "playback/timelinedata.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <optional>

namespace playback {

class Movie;
class ScriptHost;

// Scripts number depths from the timeline's lowest: placed objects sit at -16383 and up for them.
inline constexpr int scriptDepthOffset = 16384;
// The depths scripts may place clips at and swap them to, as they number them.
inline constexpr bool isScriptDepth(int depth) { return depth >= -scriptDepthOffset && depth <= 2130690044; }

// A sprite, button, text field or the root as the machine addresses it. It refers to its timeline
// and object by address: the host keeps one per timeline on the stage and destroys it in removing(),
// before they go.
class ScriptClip final : public avm1::Clip
{
public:
    ScriptClip(ScriptHost &host, TimelineState &timeline, DisplayObject *object, ScriptClip *parent);
    Q_DISABLE_COPY_MOVE(ScriptClip)

    QString name() const override;
    avm1::Clip *parent() const override { return m_parent; }
    avm1::Clip *child(const QString &name, bool caseSensitive) const override;
    std::vector<QString> childNames() const override;
    int level() const override { return m_parent ? -1 : m_level; }
    void setLevel(int level) { m_level = level; }
    bool isTextField() const override;
    bool isButton() const override;
    bool locksRoot() override;
    avm1::Value property(avm1::ClipProperty property) const override;
    void setProperty(avm1::ClipProperty property, const avm1::Value &value) override;
    void gotoFrame(int frame, bool play) override;
    bool gotoLabel(const QString &label, bool play) override;
    void play() override { m_timeline.playing = true; }
    void stop() override { m_timeline.playing = false; }
    void nextFrame() override;
    void prevFrame() override;
    int currentFrame() const override { return std::max(m_timeline.currentFrame - 1, 0); }
    int totalFrames() const override { return m_timeline.data->frameCount(); }
    int framesLoaded() const override { return totalFrames(); }
    qint64 bytesLoaded() const override;
    qint64 bytesTotal() const override;

    TimelineState &timeline() const { return m_timeline; }
    DisplayObject *object() const { return m_object; }
    void setObject(DisplayObject *object) { m_object = object; }
    ScriptClip *parentClip() const { return m_parent; }
    // The movie whose characters name its object: that of the timeline it sits in.
    const Movie &movie() const { return *(m_parent ? m_parent->m_timeline : m_timeline).movie; }
    // The depth it sits at in its parent, -1 for the root.
    int depth() const;
    // Its twips to the stage's twips.
    QTransform toStage() const;
    // Its content's bounds in its own twips.
    QRectF localBounds() const;
    // _focusrect as a script set it: whether its focus shows the rectangle.
    std::optional<bool> focusRect() const { return m_focusRect; }

private:
    swf::Matrix &matrix() const;

    ScriptHost &m_host;
    TimelineState &m_timeline;
    DisplayObject *m_object = nullptr; // null for the root
    ScriptClip *m_parent = nullptr;
    std::optional<bool> m_focusRect;
    QString m_rootName; // the root has no display object to hold a name a script gives it
    int m_level = 0;    // a clip without a parent: which level it is
};

} // namespace playback
