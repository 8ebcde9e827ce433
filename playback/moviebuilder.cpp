/*
 * Collects what the tag handlers report into frames, timelines and maps of characters. Build sends
 * each tag to its handler, which calls back into the methods here; they add to the current frame
 * until showFrame closes it. A sprite's tags run through build again, nested in the outer one, so
 * the current timeline and frame are swapped and restored around it. For most repeated definitions
 * the first one wins. The first failure stops the walk.
 */
#include "playback/moviebuilder.h"

#include "playback/htmltext.h"
#include "playback/supporttable.h"

namespace playback {

void MovieBuilder::build(const std::vector<swf::Tag> &tags, TimelineData &timeline)
{
    TimelineData *outer = m_timeline;
    // Set aside because a sprite may be met in the middle of a frame: the outer frame's commands
    // would otherwise land in the sprite's first frame.
    FrameData outerFrame = std::move(m_frame);
    m_timeline = &timeline;
    m_frame = {};
    for (const swf::Tag &tag : tags) {
        // Checked before each tag, so a failure inside a sprite also ends the outer walk. The
        // break still reaches the restore below.
        if (failed())
            break;
        // Tags the table does not know are skipped without an error.
        if (const TagSupport *support = findTagSupport(tag.rawCode()))
            support->load(*this, tag);
    }
    // Commands after the last ShowFrame belong to a frame that is never shown.
    m_timeline = outer;
    m_frame = std::move(outerFrame);
}

void MovieBuilder::showFrame()
{
    m_timeline->frames.append(std::move(m_frame));
    // A moved-from frame has no promised content, so it is reset before the next commands arrive.
    m_frame = {};
}

void MovieBuilder::addCommand(DisplayCommand command)
{
    Placement &placement = command.placement;
    if (command.kind == DisplayCommand::Kind::Place && placement.characterId && !isDefined(*placement.characterId)) {
        // A plain placement of an undefined id is dropped whole. One that modifies an object loses
        // only its change of character; the rest of the command still applies.
        if (!placement.modifies)
            return;
        placement.characterId.reset();
    }
    m_frame.commands.push_back(std::move(command));
}

void MovieBuilder::addActions(const std::vector<FrameAction> &actions)
{
    for (FrameAction action : actions) {
        // Records how many commands of the frame precede the actions: after three commands it is
        // 3. All actions of one call get the same number.
        action.afterCommands = int(m_frame.commands.size());
        m_frame.actions.push_back(std::move(action));
    }
}

void MovieBuilder::addInitActions(const QByteArray &code) { m_frame.initActions.push_back(code); }

void MovieBuilder::addLabel(const QString &label)
{
    // Labels name the frame still being gathered, counted from 1: after two ShowFrames a label
    // gets 3. The first use of a label wins.
    m_timeline->labels.try_emplace(labelKey(label), m_timeline->frameCount() + 1);
}

// A character id defined again keeps its first definition, as in Flash: a sprite redefined to place
// itself would otherwise contain itself.
void MovieBuilder::defineSprite(quint16 id, const std::vector<swf::Tag> &tags)
{
    if (isDefined(id))
        return;
    TimelineData sprite;
    build(tags, sprite);
    m_sprites.insert_or_assign(id, std::move(sprite));
    // Marked as defined only after its tags are built, so a placement of the sprite inside itself
    // is dropped by addCommand.
    m_defined.insert(id);
}

void MovieBuilder::defineCharacter(const swf::Tag &tag)
{
    std::optional<quint16> id;
    // The callback returns a problem text, empty on success. Success without an id marks nothing
    // as defined.
    const QString problem = m_defineCharacter(tag, id);
    if (!problem.isEmpty())
        fail(tag, problem);
    else if (id)
        m_defined.insert(*id);
}

void MovieBuilder::defineButton(quint16 id, ButtonData button)
{
    if (isDefined(id))
        return;
    m_buttons.insert_or_assign(id, std::move(button));
    m_defined.insert(id);
}

void MovieBuilder::defineEditText(quint16 id, EditTextData field)
{
    if (isDefined(id))
        return;
    // A font id goes before a font class, and counts only if nameFont has been called for it
    // already. An unknown id leaves the field's font as it came.
    if (field.field.fontId) {
        const auto font = m_fonts.find(*field.field.fontId);
        if (font != m_fonts.end()) {
            field.fontName = font->second.name;
            field.bold = font->second.bold;
            field.italic = font->second.italic;
            field.boldFace = font->second.bold;
            field.italicFace = font->second.italic;
        }
    } else if (!field.field.fontClass.isEmpty()) {
        field.fontName = field.field.fontClass;
    }
    // An HTML field's text is read in the field's own format, its style only what the markup says.
    if (field.field.html) {
        // Taken after the font lookup, so the base format starts from the resolved name.
        RunFormat base = newTextFormat(field);
        base.bold = false;
        base.italic = false;
        HtmlText read = parseHtml(field.initialText, base, {field.field.multiline, false, m_swfVersion < 8});
        field.initialText = std::move(read.text);
        field.runs = std::move(read.runs);
    }
    m_editTexts.insert_or_assign(id, std::move(field));
    m_defined.insert(id);
}

void MovieBuilder::setBackground(const QColor &color)
{
    if (!m_background)
        m_background = color;
}

void MovieBuilder::setScriptLimits(const swf::ScriptLimits &limits)
{
    if (!m_recursionLimit)
        m_recursionLimit = limits.maxRecursionDepth;
}

void MovieBuilder::setStreamFormat(const media::AudioFormat &format)
{
    // Kept per timeline: a sprite's format does not touch the root's.
    if (!m_timeline->streamFormat)
        m_timeline->streamFormat = format;
}

// A block before any head has no format to decode it with: Flash plays nothing.
void MovieBuilder::addStreamBlock(QByteArrayView block)
{
    // The frame holds one block, so a later one in the same frame replaces it. Only a view is
    // stored; the tag bytes must stay alive.
    if (m_timeline->streamFormat)
        m_frame.streamBlock = block;
}

void MovieBuilder::addSoundStart(SoundStart start)
{
    // Asks for a sound, not just a defined id; a start met before its sound is dropped.
    if (m_sounds.contains(start.soundId))
        m_frame.soundStarts.push_back(std::move(start));
}

void MovieBuilder::defineSound(quint16 id, EventSound sound)
{
    m_sounds.try_emplace(id, sound);
    m_defined.insert(id);
}

void MovieBuilder::defineVideo(quint16 id, VideoStream video)
{
    m_videos.try_emplace(id, std::move(video));
    m_defined.insert(id);
}

// The first frame of a number wins, as a stream's frames are met in order.
void MovieBuilder::addVideoFrame(quint16 streamId, int frameNumber, QByteArrayView data)
{
    const auto video = m_videos.find(streamId);
    // Frames for a stream not defined yet are ignored.
    if (video != m_videos.end())
        video->second.frames.try_emplace(frameNumber, data);
}

void MovieBuilder::fail(const swf::Tag &tag, const QString &detail)
{
    // Only the first error is kept. The fixed words make the text non-empty even without a detail,
    // which failed() relies on.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 at offset %2: %3").arg(swf::tagName(tag.rawCode())).arg(tag.offset).arg(detail);
}

} // namespace playback
