#pragma once

#include "swf/basictypes.h"
#include "swf/result.h"
#include "swf/tagcode.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace swf {

enum class Compression { None, Zlib, Lzma }; // FWS, CWS, ZWS

struct Header
{
    Compression compression = Compression::None;
    quint8 version = 0;
    quint32 declaredLength = 0; // as the file claims it; real files are off by a few bytes
    Rect stage;                 // twips, though one recorder writes pixels here
    quint16 frameRate8_8 = 0;   // 8.8 fixed point frames per second
    quint16 declaredFrameCount = 0;
    double frameRate() const { return frameRate8_8 / 256.0; }
};

// One tag: its code and where its body lies. `body` points into Movie::data, so it lives as long as
// the Movie it came from (copies of a Movie share the same bytes).
struct Tag
{
    TagCode code = TagCode::End; // any value: compare with isKnownTag() for the recorder markers
    qsizetype offset = 0;        // of the tag header in Movie::data
    QByteArrayView body;
    bool longHeader = false;   // a long header, common on short tags
    std::vector<Tag> children; // a DefineSprite's own tags, after its id and frame count

    quint16 rawCode() const { return quint16(code); }
    bool is(TagCode c) const { return code == c; }
    qsizetype bodyOffset() const { return offset + (longHeader ? 6 : 2); }
};

struct ParseLimits
{
    qsizetype maxUncompressedSize = qsizetype(256) * 1024 * 1024;
    int maxSpriteNesting = 4; // Flash nests none; deeper sprites are kept without child lists
    // Tags of the main timeline and all sprites. Real movies have tens of thousands; the list costs
    // 64 bytes a tag, and a compressed file of empty tags holds millions.
    qsizetype maxTags = 1'000'000;
};

struct Movie
{
    Header header;
    QByteArray data; // the whole movie uncompressed, header included (the first 8 bytes as in the file)
    std::vector<Tag> tags;
    std::vector<Warning> warnings;

    // The number of ShowFrame tags of the main timeline (what Flash plays, whatever the header says).
    int frameCount() const;
};

// Reads the container and the tag list. Record decoding is left to the decoders of each tag kind
// (swf/records.h for all at once). Tolerates what Flash tolerates and lists it in Movie::warnings;
// fails when there is no usable header or the tags are past the limit.
Result<Movie> parseMovie(const QByteArray &file, const ParseLimits &limits = {});

} // namespace swf
