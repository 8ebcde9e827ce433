#pragma once

#include "swf/basictypes.h"
#include "swf/result.h"
#include "swf/shape.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace swf {

struct Tag;

struct KerningRecord
{
    quint16 leftCode = 0;
    quint16 rightCode = 0;
    qint16 adjustment = 0;
};

struct FontLayout
{
    quint16 ascent = 0;
    quint16 descent = 0;
    qint16 leading = 0;
    std::vector<qint16> advances; // one per glyph
    std::vector<Rect> bounds;     // one per glyph
    std::vector<KerningRecord> kerning;
};

// DefineFont, DefineFont2 and DefineFont3. Glyph outlines are in an EM square of 1024 units, 20480 for
// DefineFont3 (emSquare()): a glyph is drawn scaled by height / emSquare().
struct DefineFont
{
    quint16 id = 0;
    int version = 1; // 1-3
    QString name;    // versions 2 and 3
    bool hasLayout = false;
    bool shiftJis = false;
    bool smallText = false;
    bool ansi = false;
    bool wideOffsets = false;
    bool wideCodes = false;
    bool italic = false;
    bool bold = false;
    quint8 languageCode = 0;
    std::vector<Shape> glyphs;
    std::vector<quint16> codes; // versions 2 and 3; for version 1 see DefineFontInfo
    std::optional<FontLayout> layout;

    int emSquare() const { return version == 3 ? 20480 : 1024; }
};

Result<DefineFont> decodeDefineFont(const Tag &tag);

// DefineFontInfo and DefineFontInfo2: the name and code table of a DefineFont.
struct DefineFontInfo
{
    quint16 fontId = 0;
    int version = 1;
    QString name;
    bool smallText = false;
    bool shiftJis = false;
    bool ansi = false;
    bool italic = false;
    bool bold = false;
    bool wideCodes = false;
    quint8 languageCode = 0; // version 2
    std::vector<quint16> codes;
};

Result<DefineFontInfo> decodeDefineFontInfo(const Tag &tag);

struct GlyphEntry
{
    quint32 index = 0; // into the font's glyphs
    qint32 advance = 0;
};

// A TEXTRECORD: the style fields it sets stay in force for the records after it.
struct TextRecord
{
    std::optional<quint16> fontId; // set together with height
    std::optional<Rgba> color;
    std::optional<qint16> xOffset;
    std::optional<qint16> yOffset;
    std::optional<quint16> height; // twips
    std::vector<GlyphEntry> glyphs;
};

// DefineText (colours without alpha) and DefineText2.
struct DefineText
{
    quint16 id = 0;
    int version = 1;
    Rect bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
};

Result<DefineText> decodeDefineText(const Tag &tag);

enum class TextAlign : quint8 { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct DefineEditText
{
    quint16 id = 0;
    Rect bounds;
    bool wordWrap = false;
    bool multiline = false;
    bool password = false;
    bool readOnly = false;
    bool autoSize = false;
    bool noSelect = false;
    bool border = false;
    bool wasStatic = false;
    bool html = false;
    bool useOutlines = false;
    std::optional<quint16> fontId;
    QString fontClass;
    std::optional<quint16> height;
    std::optional<Rgba> color;
    std::optional<quint16> maxLength;
    std::optional<TextAlign> align; // with the margins, indent and leading below
    quint16 leftMargin = 0;
    quint16 rightMargin = 0;
    quint16 indent = 0;
    qint16 leading = 0;
    QString variableName;
    std::optional<QString> initialText;
};

Result<DefineEditText> decodeDefineEditText(const Tag &tag);

struct CsmTextSettings
{
    quint16 textId = 0;
    QByteArrayView settings; // the rest of the body, kept raw
};

Result<CsmTextSettings> decodeCsmTextSettings(const Tag &tag);

} // namespace swf
