/*
 * Decodes fonts, their code tables, static text and edit fields from tag bodies. A font's codes,
 * advances and bounds follow the order of its glyphs, so one index means the same glyph in each
 * list, and text records refer to glyphs by that index. Many fields exist only when a flag read
 * earlier is set, so the reads must keep their order. Byte fields and bit-packed ones alternate,
 * and the reader realigns at each byte read. A failure stays in the reader until detail::finish
 * receives it.
 */
#include "swf/font.h"

#include "swf/tagdecoding.h"

namespace swf {

using detail::reserveFor;

Result<DefineFont> decodeDefineFont(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineFont, TagCode::DefineFont2, TagCode::DefineFont3}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineFont font;
    font.version = tag.is(TagCode::DefineFont) ? 1 : tag.is(TagCode::DefineFont2) ? 2 : 3;
    font.id = reader.u16();
    if (font.version == 1) {
        // The offset table's first entry tells the glyph count; glyphs follow one another.
        const qsizetype count = reader.u16() / 2;
        // The first offset equals the size of the offset table: 6 means 3 entries of 2 bytes, of
        // which (3 - 1) * 2 = 4 bytes are still to skip. An offset of 0 or 1 gives no glyphs and
        // skips nothing.
        reader.skip(count > 0 ? (count - 1) * 2 : 0);
        reserveFor(font.glyphs, count, reader);
        for (qsizetype i = 0; i < count && reader.ok(); ++i)
            font.glyphs.push_back(readShape(reader, 1, false));
        return detail::finish(reader, tag, std::move(font));
    }

    const quint8 flags = reader.u8();
    font.hasLayout = flags & 0x80;
    font.shiftJis = flags & 0x40;
    font.smallText = flags & 0x20;
    font.ansi = flags & 0x10;
    font.wideOffsets = flags & 0x08;
    font.wideCodes = flags & 0x04;
    font.italic = flags & 0x02;
    font.bold = flags & 0x01;
    font.languageCode = reader.u8();
    // The inner u8() reads the length byte before string() takes that many bytes.
    font.name = reader.string(reader.u8());
    const qsizetype count = reader.u16();
    const qsizetype offsetBytes = font.wideOffsets ? 4 : 2;
    // Without glyphs the layout is 8 bytes: ascent, descent, leading and the kerning count, 2
    // bytes each, as advances and bounds are empty. Only an exact match of the remaining size
    // shows that the offset was written.
    if (count == 0) {
        // The code table offset may or may not be written for a font without glyphs.
        if (reader.remaining() == offsetBytes + (font.hasLayout ? 8 : 0))
            reader.skip(offsetBytes);
    } else {
        // One offset per glyph plus one for the code table: 3 glyphs with wide offsets take (3 +
        // 1) * 4 = 16 bytes. Their values are not used, because shapes and codes are read one
        // after another.
        reader.skip((count + 1) * offsetBytes);
        reserveFor(font.glyphs, count, reader);
        for (qsizetype i = 0; i < count && reader.ok(); ++i)
            font.glyphs.push_back(readShape(reader, 1, false));
        reserveFor(font.codes, count, reader);
        // One code per glyph, in glyph order; one-byte codes are widened to 16 bits so that both
        // kinds share a list.
        for (qsizetype i = 0; i < count && reader.ok(); ++i)
            font.codes.push_back(font.wideCodes ? reader.u16() : reader.u8());
    }
    if (font.hasLayout) {
        FontLayout layout;
        layout.ascent = reader.u16();
        layout.descent = reader.u16();
        layout.leading = reader.i16();
        reserveFor(layout.advances, count, reader);
        // Advances and bounds carry no counts of their own and rely on the glyph count.
        for (qsizetype i = 0; i < count && reader.ok(); ++i)
            layout.advances.push_back(reader.i16());
        reserveFor(layout.bounds, count, reader);
        for (qsizetype i = 0; i < count && reader.ok(); ++i)
            layout.bounds.push_back(readRect(reader));
        // The rectangles before this are bit fields; u16() drops the bits left over from the last
        // one.
        const qsizetype kerningCount = reader.u16();
        reserveFor(layout.kerning, kerningCount, reader);
        for (qsizetype i = 0; i < kerningCount && reader.ok(); ++i) {
            KerningRecord kerning;
            // Kerning pairs name characters by code, not by glyph index, so their width follows
            // wideCodes too.
            kerning.leftCode = font.wideCodes ? reader.u16() : reader.u8();
            kerning.rightCode = font.wideCodes ? reader.u16() : reader.u8();
            kerning.adjustment = reader.i16();
            layout.kerning.push_back(kerning);
        }
        font.layout = std::move(layout);
    }
    return detail::finish(reader, tag, std::move(font));
}

Result<DefineFontInfo> decodeDefineFontInfo(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineFontInfo, TagCode::DefineFontInfo2}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineFontInfo info;
    info.version = tag.is(TagCode::DefineFontInfo2) ? 2 : 1;
    info.fontId = reader.u16();
    info.name = reader.string(reader.u8());
    const quint8 flags = reader.u8();
    info.smallText = flags & 0x20;
    // Read as Ruffle reads them: the reverse of what the format's documentation says.
    info.ansi = flags & 0x10;
    info.shiftJis = flags & 0x08;
    info.italic = flags & 0x04;
    info.bold = flags & 0x02;
    info.wideCodes = flags & 0x01;
    if (info.version == 2)
        info.languageCode = reader.u8();
    // The code table fills the rest of the tag, one code per glyph of the font.
    const qsizetype codeBytes = info.wideCodes ? 2 : 1;
    // remaining() is 0 after a failure, so a broken header gives no codes. The division also keeps
    // the loop inside the data without an ok() test: 7 bytes of wide codes give 3 codes and leave
    // one byte unread.
    const qsizetype count = reader.remaining() / codeBytes;
    info.codes.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        info.codes.push_back(info.wideCodes ? reader.u16() : reader.u8());
    return detail::finish(reader, tag, std::move(info));
}

Result<DefineText> decodeDefineText(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineText, TagCode::DefineText2}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineText text;
    text.version = tag.is(TagCode::DefineText2) ? 2 : 1;
    text.id = reader.u16();
    text.bounds = readRect(reader);
    text.matrix = readMatrix(reader);
    const int glyphBits = reader.u8();
    const int advanceBits = reader.u8();
    // A zero flags byte ends the list. A read past the end yields zero too, so running out of data
    // leaves by the same way, with the failure kept in the reader.
    while (reader.ok()) {
        const quint8 flags = reader.u8();
        if (flags == 0)
            break;
        TextRecord record;
        if (flags & 0x08)
            record.fontId = reader.u16();
        if (flags & 0x04)
            record.color = text.version == 1 ? readRgb(reader) : readRgba(reader);
        if (flags & 0x01)
            record.xOffset = reader.i16();
        if (flags & 0x02)
            record.yOffset = reader.i16();
        // The height shares its flag with the font id but is stored after the colour and the
        // offsets, so the two cannot be read together.
        if (flags & 0x08)
            record.height = reader.u16();
        const int count = reader.u8();
        record.glyphs.reserve(size_t(count));
        for (int i = 0; i < count && reader.ok(); ++i) {
            GlyphEntry glyph;
            // Entries are packed without padding. With 5 index bits and 9 advance bits, 3 glyphs
            // take 42 bits, which is 6 bytes with the last 6 bits unused. A width above 32 fails
            // the reader and ends the loop.
            glyph.index = reader.ubits(glyphBits);
            glyph.advance = reader.sbits(advanceBits);
            record.glyphs.push_back(glyph);
        }
        reader.align();
        text.records.push_back(std::move(record));
    }
    return detail::finish(reader, tag, std::move(text));
}

Result<DefineEditText> decodeDefineEditText(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineEditText}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineEditText edit;
    edit.id = reader.u16();
    edit.bounds = readRect(reader);
    const quint8 flags = reader.u8();
    const quint8 flags2 = reader.u8();
    edit.wordWrap = flags & 0x40;
    edit.multiline = flags & 0x20;
    edit.password = flags & 0x10;
    edit.readOnly = flags & 0x08;
    edit.autoSize = flags2 & 0x40;
    edit.noSelect = flags2 & 0x10;
    edit.border = flags2 & 0x08;
    edit.wasStatic = flags2 & 0x04;
    edit.html = flags2 & 0x02;
    edit.useOutlines = flags2 & 0x01;
    if (flags & 0x01)
        edit.fontId = reader.u16();
    if (flags2 & 0x80)
        edit.fontClass = reader.string();
    // Depends on the same flag as the font id, but the font class name lies between them in the
    // tag.
    if (flags & 0x01)
        edit.height = reader.u16();
    if (flags & 0x04)
        edit.color = readRgba(reader);
    if (flags & 0x02)
        edit.maxLength = reader.u16();
    // One flag covers the whole block. When align stays unset, the zero margins, indent and
    // leading are defaults and not values from the tag.
    if (flags2 & 0x20) {
        const quint8 align = reader.u8();
        // A value above 3 has no TextAlign and becomes Left instead of failing the tag.
        edit.align = align > 3 ? TextAlign::Left : TextAlign(align);
        edit.leftMargin = reader.u16();
        edit.rightMargin = reader.u16();
        edit.indent = reader.u16();
        edit.leading = reader.i16();
    }
    // Has no flag of its own: an edit field without a variable still needs the lone NUL, or the
    // reader fails.
    edit.variableName = reader.string();
    if (flags & 0x80)
        edit.initialText = reader.string();
    return detail::finish(reader, tag, std::move(edit));
}

Result<CsmTextSettings> decodeCsmTextSettings(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::CsmTextSettings}))
        return *wrong;
    ByteReader reader(tag.body);
    CsmTextSettings settings;
    settings.textId = reader.u16();
    // Kept undecoded; the view borrows from the tag's body.
    settings.settings = reader.rest();
    return detail::finish(reader, tag, settings);
}

} // namespace swf
