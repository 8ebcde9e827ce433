/*
 * Lets scripts read and change one timeline and the display object that shows it. Reads and writes
 * go straight to the TimelineState and DisplayObject the clip refers to, so there is no second
 * copy to keep in step. Lengths are stored in twips, 20 to a pixel, and converted in property()
 * and setProperty(). Children are found in the display list and turned into handles by the host,
 * which also supplies the runner that carries out frame jumps. Frames count from 0 for the machine
 * and from 1 in the timeline.
 */
#include "playback/scriptclip.h"

#include "playback/edittext.h"
#include "playback/movie.h"
#include "playback/scripthost.h"
#include "render/shapeconversion.h"

#include <algorithm>
#include <cmath>

namespace playback {

namespace {

using render::toTransform;

constexpr double pi = 3.14159265358979323846;

// Writing one of these marks the object as moved by a script; alpha and visibility do not count as
// moving it.
bool movesClip(avm1::ClipProperty property)
{
    using P = avm1::ClipProperty;
    return property == P::X || property == P::Y || property == P::XScale || property == P::YScale ||
           property == P::Rotation || property == P::Width || property == P::Height;
}

} // namespace

ScriptClip::ScriptClip(ScriptHost &host, TimelineState &timeline, playback::DisplayObject *object, ScriptClip *parent)
    : m_host(host), m_timeline(timeline), m_object(object), m_parent(parent)
{
}

QString ScriptClip::name() const { return m_object ? m_object->name : m_rootName; }

// The first object in the display list whose name matches wins. Unnamed objects are passed over,
// so an empty name finds nothing.
avm1::Clip *ScriptClip::child(const QString &name, bool caseSensitive) const
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (auto &[depth, object] : m_timeline.displayList) {
        if (object.name.isEmpty() || object.name.compare(name, sensitivity) != 0)
            continue;
        // A shape has no script object of its own: its name gives the clip it stands in. A video has
        // one, which the engine does not make.
        if (!object.timeline) {
            if (m_host.movie().videos().count(object.characterId))
                continue;
            return const_cast<ScriptClip *>(this);
        }
        return m_host.childClip(const_cast<ScriptClip *>(this), object);
    }
    return nullptr;
}

std::vector<QString> ScriptClip::childNames() const
{
    std::vector<QString> names;
    for (const auto &[depth, object] : m_timeline.displayList) {
        if (object.timeline && !object.name.isEmpty())
            names.push_back(object.name);
    }
    return names;
}

// Finds the object by address, since names may repeat. The result is in the display list's
// numbering, where a script's depth 0 is 16384; -1 also stands for an object its parent does not
// list.
int ScriptClip::depth() const
{
    if (!m_parent)
        return -1;
    for (const auto &[depth, object] : m_parent->m_timeline.displayList) {
        if (&object == m_object)
            return depth;
    }
    return -1;
}

swf::Matrix &ScriptClip::matrix() const
{
    // Shared by the clips without an object. It stays as constructed, because setProperty()
    // returns before it writes a matrix when there is no object.
    static swf::Matrix rootMatrix;
    return m_object ? m_object->matrix : rootMatrix;
}

QTransform ScriptClip::toStage() const
{
    // Qt applies the left factor first, so the clip's own matrix comes first and each parent's
    // follows outwards.
    QTransform transform = toTransform(matrix());
    for (const ScriptClip *up = m_parent; up; up = up->m_parent)
        transform *= toTransform(up->matrix());
    return transform;
}

namespace {

// Recurses through nested timelines and maps each child's box through that child's matrix, so the
// result is in this timeline's own twips. A turned child adds the upright box around its turned
// box.
QRectF contentBounds(const TimelineState &timeline)
{
    const Movie &movie = *timeline.movie;
    QRectF bounds;
    if (!timeline.drawing.isEmpty())
        bounds = timeline.drawing.graphic()->bounds;
    for (const auto &[depth, object] : timeline.displayList) {
        QRectF local;
        if (const EditTextData *field = movie.editTextOf(object)) {
            const swf::Rect &r = field->field.bounds;
            local = QRectF(r.xMin, r.yMin, r.width(), r.height());
        } else if (object.bitmap) {
            // Bitmaps are measured in pixels: one 100 pixels wide is 2000 twips wide.
            local = QRectF(0, 0, object.bitmap->width() * 20.0, object.bitmap->height() * 20.0);
        } else {
            local = object.timeline ? contentBounds(*object.timeline)
                                    : movie.characters().bounds(object.characterId, object.ratio);
        }
        // A flat line has one extent and still counts; content with neither width nor height is
        // left out.
        if (!local.isNull() || local.width() > 0 || local.height() > 0)
            bounds = bounds.united(toTransform(object.matrix).mapRect(local));
    }
    return bounds;
}

} // namespace

bool ScriptClip::isTextField() const { return m_host.textFields().fieldOf(this) != nullptr; }

bool ScriptClip::isButton() const { return m_object && m_host.movie().buttons().count(m_object->characterId); }

QRectF ScriptClip::localBounds() const
{
    // A text field's timeline is there only to address it, so the box has to come from the field's
    // data.
    if (const EditTextData *field = m_host.textFields().fieldOf(this)) {
        const swf::Rect &b = field->field.bounds;
        return QRectF(b.xMin, b.yMin, b.width(), b.height());
    }
    return contentBounds(m_timeline);
}

avm1::Value ScriptClip::property(avm1::ClipProperty property) const
{
    using P = avm1::ClipProperty;
    const swf::Matrix &m = matrix();
    switch (property) {
    case P::X:
        return m.translateX / 20.0;
    case P::Y:
        return m.translateY / 20.0;
    case P::XScale:
        // The scale is the length of the transformed axis: scaleX 0 with rotateSkew0 2, a quarter
        // turn at double size, reads 200. Being a length, it is never negative.
        return std::hypot(m.scaleX, m.rotateSkew0) * 100;
    case P::YScale:
        return std::hypot(m.rotateSkew1, m.scaleY) * 100;
    case P::Rotation:
        return std::atan2(m.rotateSkew0, m.scaleX) * 180 / pi;
    case P::Alpha:
        // A multiplier of 256 is fully opaque, so 128 reads 50.
        return m_object ? m_object->colorTransform.alphaMultiplier * 100.0 / 256 : 100.0;
    case P::Visible:
        return m_object ? m_object->visible : true;
    case P::Width:
    case P::Height: {
        // Flash measures in whole twips.
        const QRectF bounds = toTransform(m).mapRect(localBounds());
        // Each edge is rounded before subtracting: edges at 10.4 and 30.6 give 31 - 10 = 21 twips,
        // where rounding the difference would give 20.
        return (property == P::Width ? std::round(bounds.right()) - std::round(bounds.left())
                                     : std::round(bounds.bottom()) - std::round(bounds.top())) /
               20;
    }
    case P::XMouse:
    case P::YMouse: {
        // Maps the mouse from the stage into the clip's own space. Qt returns the identity for a
        // matrix without an inverse, so a clip scaled to nothing reads the stage position.
        const QPointF local = toStage().inverted().map(m_host.input().mouseTwips());
        return std::round(property == P::XMouse ? local.x() / 20 : local.y() / 20);
    }
    case P::HighQuality:
        return 1;
    case P::FocusRect:
        return (m_host.movie().swfVersion() < 6 ? m_host.root()->m_focusRect : m_focusRect).value_or(true);
    case P::SoundBufTime:
        return 5;
    case P::Quality:
        return QStringLiteral("HIGH");
    case P::DropTarget:
    case P::Url:
        return QString();
    default:
        return {};
    }
}

void ScriptClip::setProperty(avm1::ClipProperty property, const avm1::Value &value)
{
    using P = avm1::ClipProperty;
    if (property == P::FocusRect) {
        // Before SWF 6 every clip's _focusrect is the stage's, and null leaves it; from 6 on null gives
        // a clip the stage's back.
        const bool stageOnly = m_host.movie().swfVersion() < 6;
        ScriptClip *owner = stageOnly ? m_host.root() : this;
        if (value.isBoolean())
            owner->m_focusRect = value.boolean();
        else if (!stageOnly)
            owner->m_focusRect.reset();
        return;
    }
    // Handled ahead of the check for an object, because the root can be renamed too. A value that
    // is not a string clears the name.
    if (property == P::Name) {
        (m_object ? m_object->name : m_rootName) = value.isString() ? value.string() : QString();
        return;
    }
    if (!m_object)
        return;
    swf::Matrix &m = m_object->matrix;
    // A value that is not a number counts as 0.
    const double number = value.isNumber() ? value.number() : 0;
    const double xScale = std::hypot(m.scaleX, m.rotateSkew0);
    const double yScale = std::hypot(m.rotateSkew1, m.scaleY);
    const double rotation = std::atan2(m.rotateSkew0, m.scaleX);
    // Rebuilds the four factors from two scales and one angle, so the properties can be set one at
    // a time: the caller passes the current values for the others. Scale 2 at 90 degrees gives
    // scaleX 0 and rotateSkew0 2.
    const auto setScaleRotation = [&m](double sx, double sy, double r) {
        m.scaleX = std::cos(r) * sx;
        m.rotateSkew0 = std::sin(r) * sx;
        m.rotateSkew1 = -std::sin(r) * sy;
        m.scaleY = std::cos(r) * sy;
    };
    m_object->movedByScript = m_object->movedByScript || movesClip(property);
    switch (property) {
    case P::X:
        // 12.34 pixels become 247 twips. The limit of 1e9 fits a qint32, so huge numbers do not
        // overflow in the cast.
        m.translateX = qint32(std::clamp(std::round(number * 20), -1e9, 1e9));
        return;
    case P::Y:
        m.translateY = qint32(std::clamp(std::round(number * 20), -1e9, 1e9));
        return;
    case P::XScale:
        setScaleRotation(number / 100, yScale, rotation);
        return;
    case P::YScale:
        setScaleRotation(xScale, number / 100, rotation);
        return;
    case P::Rotation:
        // Whole turns are dropped: 450 degrees is set as 90.
        setScaleRotation(xScale, yScale, std::fmod(number, 360) * pi / 180);
        return;
    case P::Alpha:
        // 50 becomes 128. The limits are those of qint16, and the cast drops the fraction.
        m_object->colorTransform.alphaMultiplier = qint16(std::clamp(number * 256 / 100, -32768.0, 32767.0));
        return;
    case P::Visible:
        m_object->visible = value.isBoolean() ? value.boolean() : number != 0;
        // Hiding the focus takes it away; what is inside keeps it.
        if (!m_object->visible && m_host.focus().focus() == this)
            m_host.focus().setFocus(nullptr);
        return;
    case P::Width:
    case P::Height: {
        const QRectF bounds = toTransform(m).mapRect(localBounds());
        const double current = (property == P::Width ? bounds.width() : bounds.height()) / 20;
        // Flash sizes what has no extent yet to nothing, for good.
        if (current <= 0) {
            // Returning here also keeps the division below from meeting a zero extent.
            setScaleRotation(0, 0, rotation);
            return;
        }
        // A clip 100 pixels wide set to 50 gets the factor 0.5, which halves its present scale.
        const double factor = number / current;
        if (property == P::Width)
            setScaleRotation(xScale * factor, yScale, rotation);
        else
            setScaleRotation(xScale, yScale * factor, rotation);
        return;
    }
    default:
        return;
    }
}

void ScriptClip::gotoFrame(int frame, bool play)
{
    // Turns the machine's count from 0 into the timeline's from 1. The inner max keeps the upper
    // limit from falling below the lower one on a timeline without frames.
    const int target = std::clamp(frame + 1, 1, std::max(totalFrames(), 1));
    // Set even when the clip is already on the target frame, where nothing else happens and the
    // frame's scripts do not run again.
    m_timeline.playing = play;
    if (totalFrames() > 0 && target != m_timeline.currentFrame)
        m_host.runner().gotoFrame(m_timeline, target);
}

bool ScriptClip::gotoLabel(const QString &label, bool play)
{
    const auto frame = m_timeline.data->frameOfLabel(label);
    if (!frame)
        return false;
    // Labels give frames counted from 1, and gotoFrame() adds the 1 back.
    gotoFrame(*frame - 1, play);
    return true;
}

// The current frame counted from 1 is the next one counted from 0: on frame 3 of 5 this passes 3,
// which leads to frame 4. On the last frame it only stops.
void ScriptClip::nextFrame() { gotoFrame(std::min(m_timeline.currentFrame, totalFrames() - 1), false); }

// On frame 3 this passes 1, which is frame 2.
void ScriptClip::prevFrame() { gotoFrame(std::max(m_timeline.currentFrame - 2, 0), false); }

// A plain value a script set: reading it runs nothing while a path is resolved.
bool ScriptClip::locksRoot()
{
    avm1::Machine &machine = m_host.machine();
    const avm1::Property *set = machine.clipObject(this)->properties().find(QStringLiteral("_lockroot"), false);
    // A property with a getter counts as not set.
    return set && !set->getter && machine.toBoolean(set->value);
}

// Equal to bytesTotal(), so a preloader comparing the two finds the movie complete at once.
qint64 ScriptClip::bytesLoaded() const { return m_timeline.movie->fileSize(); }

qint64 ScriptClip::bytesTotal() const { return m_timeline.movie->fileSize(); }

} // namespace playback
