#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace testsupport {

// A minimal reader of the tags of an uncompressed (FWS) or zlib (CWS) movie, for tests that need
// tag bodies before the real file reader exists. It trusts nothing: a body cut short by the end of
// the file ends the list.
struct SwfTag
{
    int code = 0;
    QByteArray body;
};

struct SwfTags
{
    int version = 0;
    QList<SwfTag> tags;

    static std::optional<SwfTags> read(const QByteArray &file);
    static std::optional<SwfTags> readFile(const QString &path);

    QList<SwfTag> withCode(int code) const;
    // The tags with the control tags of every DefineSprite spliced in after it.
    QList<SwfTag> flattened() const;
};

// The packets of an FLV file: what ffmpeg writes for codecs its SWF writer does not take.
struct FlvPacket
{
    enum Kind { Audio = 8, Video = 9 };
    int kind = 0;
    QByteArray data; // the tag's data, starting with its one-byte audio or video header
};

QList<FlvPacket> readFlvPackets(const QByteArray &file);

} // namespace testsupport
