/*
 * Decodes button definitions and the separate tags that give a button its sounds and colour
 * transforms. A definition is a list of character records closed by a zero byte, followed by its
 * actions. The lists store no element count, so the loops run on end markers and on the reader's
 * state, and stop once a read has failed. The reader then goes to detail::finish with the result.
 * Action bytecode is a view into the tag's bytes, which must outlive it.
 */
#include "swf/button.h"

#include "swf/tagdecoding.h"

namespace swf {

namespace {

// False at the record list's end marker.
bool readButtonRecord(ByteReader &reader, int version, ButtonRecord &record)
{
    // The low four bits are the button states, 0x10 announces filters and 0x20 a blend mode. The
    // optional parts follow in that order.
    const quint8 flags = reader.u8();
    if (flags == 0)
        return false;
    record.up = flags & 0x01;
    record.over = flags & 0x02;
    record.down = flags & 0x04;
    record.hitTest = flags & 0x08;
    record.characterId = reader.u16();
    record.depth = reader.u16();
    record.matrix = readMatrix(reader);
    // DefineButton records store no transform; theirs stays the identity.
    if (version >= 2)
        record.colorTransform = readColorTransformWithAlpha(reader);
    if (flags & 0x10)
        record.filters = readFilterList(reader);
    if (flags & 0x20) {
        const quint8 mode = reader.u8();
        if (mode > quint8(BlendMode::HardLight))
            reader.reject();
        // Mode 1 is folded into Normal, so users of the record need not handle it separately.
        record.blendMode = mode == 1 ? BlendMode::Normal : BlendMode(mode);
    }
    return true;
}

} // namespace

Result<DefineButton> decodeDefineButton(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineButton, TagCode::DefineButton2}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineButton button;
    button.version = tag.is(TagCode::DefineButton2) ? 2 : 1;
    button.id = reader.u16();
    quint16 actionOffset = 0;
    if (button.version == 2) {
        button.trackAsMenu = reader.u8() & 0x01;
        // Used only to tell whether actions exist: they are read from where the record list ends,
        // not by seeking to this offset.
        actionOffset = reader.u16();
    }
    ButtonRecord record;
    while (reader.ok() && readButtonRecord(reader, button.version, record)) {
        button.records.push_back(std::move(record));
        // A moved-from record may still hold filters or a blend mode, which would leak into a next
        // record that has none.
        record = {};
    }
    if (button.version == 1) {
        // Everything after the records is one action without conditions, added even when it is
        // empty.
        button.actions.push_back({0, reader.rest()});
        return detail::finish(reader, tag, std::move(button));
    }
    bool more = actionOffset != 0;
    while (more && reader.ok()) {
        const quint16 length = reader.u16();
        ButtonAction action;
        action.conditions = reader.u16();
        // The length includes its own two bytes and the two of the conditions: 10 means 6 bytes of
        // bytecode, 4 means none, and 1 to 3 are impossible. Zero marks the last action, which
        // runs to the end of the tag.
        if (length == 0)
            action.bytecode = reader.rest();
        else if (length >= 4)
            action.bytecode = reader.bytes(length - 4);
        else
            reader.reject();
        button.actions.push_back(action);
        more = length != 0;
    }
    return detail::finish(reader, tag, std::move(button));
}

Result<DefineButtonSound> decodeDefineButtonSound(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineButtonSound}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineButtonSound sounds;
    sounds.buttonId = reader.u16();
    // Some tools write fewer than the four transitions.
    for (ButtonSound &sound : sounds.sounds) {
        // Transitions not stored keep sound id 0, none.
        if (!reader.ok() || reader.remaining() < 2)
            break;
        sound.soundId = reader.u16();
        // Sound info follows only a nonzero id; reading it after a 0 would consume the next
        // transition's bytes.
        if (sound.soundId != 0)
            sound.info = readSoundInfo(reader);
    }
    return detail::finish(reader, tag, std::move(sounds));
}

Result<DefineButtonCxform> decodeDefineButtonCxform(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineButtonCxform}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineButtonCxform cxform;
    cxform.buttonId = reader.u16();
    cxform.colorTransform = readColorTransform(reader);
    // The first transform is also put in the list, so the list is never empty.
    cxform.colorTransforms.push_back(cxform.colorTransform);
    while (reader.ok() && !reader.atEnd()) {
        // Tried on a copy of the reader: a failed read leaves the real one intact, so leftover
        // bytes do not fail the tag. On success the copy's position is taken over.
        ByteReader attempt = reader;
        const ColorTransform next = readColorTransform(attempt);
        if (!attempt.ok())
            break; // a partial transform at the end is padding
        cxform.colorTransforms.push_back(next);
        reader = attempt;
    }
    return detail::finish(reader, tag, std::move(cxform));
}

} // namespace swf
