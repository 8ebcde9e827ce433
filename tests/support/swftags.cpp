/*
 * Splits SWF and FLV data held in memory into flat lists of coded bodies. For SWF, the signature
 * decides whether the body is inflated first, the stage header is stepped over, and the rest goes
 * to a record reader that sprite bodies share. Data that stops in the middle of a record ends the
 * list, and the records before it are kept.
 */
#include "tests/support/swftags.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace testsupport {

namespace {

constexpr qsizetype fileHeaderSize = 8;
constexpr int defineSprite = 39;

// Tag records from `at` to the End tag or the end of `body`.
QList<SwfTag> readRecords(const QByteArray &body, qsizetype at)
{
    QList<SwfTag> tags;
    while (at + 2 <= body.size()) {
        const quint16 header = qFromLittleEndian<quint16>(body.constData() + at);
        at += 2;
        // The low six bits are the length and the upper ten the code: 0x09C5 is code 39 with a
        // 5-byte body. A length of 0x3F means that a 32-bit length follows.
        qint64 size = header & 0x3F;
        if (size == 0x3F) {
            if (at + 4 > body.size())
                break;
            size = qFromLittleEndian<quint32>(body.constData() + at);
            at += 4;
        }
        // Compared by subtraction from what is left, so a huge declared length cannot push an
        // offset past the end.
        if (size > body.size() - at)
            break;
        const int code = header >> 6;
        tags.append({code, body.sliced(at, qsizetype(size))});
        at += qsizetype(size);
        // The End tag has already been appended, so it is part of the list.
        if (code == 0)
            break;
    }
    return tags;
}

std::optional<QByteArray> inflate(const QByteArray &compressed, quint32 expectedSize)
{
    QByteArray out;
    // The expected size comes from the file's header, so the reservation is capped at 256 MiB; the
    // output can still grow past it.
    out.reserve(qsizetype(qMin<quint32>(expectedSize, 256u << 20)));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    char chunk[65536];
    int status = Z_OK;
    // Each pass offers a fresh 64 KiB of output. When the input runs out early, zlib can make no
    // progress and returns Z_BUF_ERROR, which ends the loop.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = ::inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    // Real movies are sometimes cut short; whatever inflated is kept.
    if (status != Z_STREAM_END && status != Z_BUF_ERROR && out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<SwfTags> SwfTags::read(const QByteArray &file)
{
    if (file.size() < fileHeaderSize)
        return std::nullopt;
    const QByteArray signature = file.first(3);
    if (signature != "FWS" && signature != "CWS")
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(file.constData() + 4);
    QByteArray body = file.sliced(fileHeaderSize);
    if (signature == "CWS") {
        const auto inflated = inflate(body, length);
        if (!inflated)
            return std::nullopt;
        body = *inflated;
    }
    if (body.isEmpty())
        return std::nullopt;
    // The stage RECT: 5 bits of field width, then four fields; then frame rate and count (UI16 each).
    const int rectBits = quint8(body[0]) >> 3;
    // The bits are rounded up to whole bytes before the 4 bytes of rate and count: 15-bit fields
    // make 65 bits, so 9 bytes, and the tags start at 13.
    qsizetype at = (5 + 4 * rectBits + 7) / 8 + 4;

    SwfTags result;
    result.version = quint8(file[3]);
    result.tags = readRecords(body, at);
    return result;
}

std::optional<SwfTags> SwfTags::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file.readAll());
}

QList<SwfTag> SwfTags::withCode(int code) const
{
    QList<SwfTag> found;
    for (const SwfTag &tag : tags) {
        if (tag.code == code)
            found.append(tag);
    }
    return found;
}

// One level is expanded, and a sprite's own End tag comes along, so code 0 can appear in the
// middle of the list.
QList<SwfTag> SwfTags::flattened() const
{
    QList<SwfTag> all;
    for (const SwfTag &tag : tags) {
        all.append(tag);
        // A sprite's SpriteID and FrameCount (UI16 each) come before its tags.
        if (tag.code == defineSprite)
            all.append(readRecords(tag.body, 4));
    }
    return all;
}

QList<FlvPacket> readFlvPackets(const QByteArray &file)
{
    QList<FlvPacket> packets;
    if (file.size() < 9 || !file.startsWith("FLV"))
        return packets;
    // The header's own length, then PreviousTagSize0.
    qsizetype at = qsizetype(qFromBigEndian<quint32>(file.constData() + 5)) + 4;
    constexpr qsizetype tagHeaderSize = 11;
    while (at + tagHeaderSize <= file.size()) {
        const int kind = quint8(file[at]) & 0x1F;
        // The four bytes read are the kind and a 24-bit size, and the mask removes the kind: 08 00
        // 01 2C gives 300.
        const qsizetype size = qsizetype(qFromBigEndian<quint32>(file.constData() + at) & 0x00FFFFFF);
        at += tagHeaderSize;
        if (size > file.size() - at)
            break;
        if (kind == FlvPacket::Audio || kind == FlvPacket::Video)
            packets.append({kind, file.sliced(at, size)});
        // The extra 4 bytes are the PreviousTagSize field that follows each packet.
        at += size + 4;
    }
    return packets;
}

} // namespace testsupport
