#include "swf/movie.h"

#include "swf/bytereader.h"
#include "swf/inflate.h"
#include "swf/streaminflate.h"

#include <algorithm>
#include <memory>

namespace swf {

namespace {

constexpr qsizetype headerBytes = 8; // signature, version, file length
// Real movies inflate to at most a few times their compressed size.
constexpr qsizetype plausibleRatio = 100;

Error truncated(const QString &what, qsizetype offset = -1) { return Error{ErrorCode::Truncated, what, offset}; }

// ZWS: after the 8 header bytes come the compressed length (u32), the 5 LZMA property bytes and the
// raw LZMA1 stream, with or without an end marker. The header's length bounds the output.
Result<QByteArray> decompressLzma(QByteArrayView body, qsizetype expected, qsizetype maxSize)
{
    // 4 length bytes plus 5 property bytes. The stored compressed length is not used; the input is
    // whatever the file holds after them.
    if (body.size() < 9)
        return truncated(QStringLiteral("LZMA header"), headerBytes);
    // The common value 0x5D is 93 = (2 * 5 + 0) * 9 + 3, so pb 2, lp 0 and lc 3. 9 * 5 * 5 = 225
    // is the first value out of range.
    const auto *properties = reinterpret_cast<const std::uint8_t *>(body.data() + 4);
    // lc, lp and pb packed as (pb * 5 + lp) * 9 + lc: pb is at most 4.
    if (properties[0] >= 9 * 5 * 5)
        return Error{ErrorCode::BadValue, QStringLiteral("LZMA properties"), headerBytes + 4};
    const qsizetype limit = std::min(expected, maxSize);
    const QByteArrayView input = body.sliced(9);
    // The decoder allocates the whole dictionary: no more than the output it can refer back to.
    const std::unique_ptr<InflateStream> stream =
        lzmaStream(memoryReader(reinterpret_cast<const std::uint8_t *>(input.data()), std::size_t(input.size())),
                   properties, std::uint64_t(limit), std::uint64_t(limit));
    if (!stream)
        return Error{ErrorCode::DecompressionFailed, QStringLiteral("LZMA properties not accepted"), headerBytes + 4};

    // The output grows with what the data really holds, not with what the header claims.
    QByteArray output;
    qsizetype produced = 0;
    while (stream->state() == InflateStream::State::Running && produced < limit) {
        // Starts at four times the input plus 64 KiB and then doubles, capped by limit: 1000 input
        // bytes give 69536, then 139072.
        const qsizetype size = std::min(limit, std::max<qsizetype>(output.size() * 2, 4 * input.size() + 65536));
        output.resize(size);
        produced += qsizetype(
            stream->read(reinterpret_cast<std::uint8_t *>(output.data() + produced), std::size_t(size - produced)));
    }
    // Output from before a damaged or cut place is kept; only a stream that yields nothing fails.
    // With a limit of 0 the empty output passes here, and readHeader() then reports the missing
    // header.
    if (produced == 0 && limit > 0)
        return Error{ErrorCode::DecompressionFailed, QStringLiteral("LZMA data unreadable"), headerBytes + 9};
    output.truncate(produced);
    return output;
}

// The rest of the header (stage, frame rate, frame count) follows the compressed part, so it is read
// from the uncompressed data.
Result<Header> readHeader(const QByteArray &data, Header header)
{
    // data must hold at least the 8 header bytes for sliced(); parseMovie() checks the file size
    // before it gets here.
    ByteReader reader(QByteArrayView(data).sliced(headerBytes));
    header.stage = readRect(reader);
    header.frameRate8_8 = reader.u16();
    header.declaredFrameCount = reader.u16();
    if (!reader.ok())
        return truncated(QStringLiteral("movie header"), headerBytes);
    return header;
}

qsizetype headerEnd(const QByteArray &data)
{
    ByteReader reader(QByteArrayView(data).sliced(headerBytes));
    readRect(reader);
    // Frame rate and frame count, 2 bytes each; skip() first drops the bits left over from the
    // rectangle. A stage of 9 bytes puts the first tag at 8 + 9 + 4 = 21. readHeader() must have
    // succeeded on the same data, since no failure is reported here.
    reader.skip(4);
    return headerBytes + reader.position();
}

// The tags in `bytes`, which start at `baseOffset` of the movie's data. Used for the main timeline
// and for sprites; stops at End, at the end of the bytes, before a tag that overruns them, or once
// `tagsLeft` is spent (then below zero).
std::vector<Tag> parseTagList(QByteArrayView bytes, qsizetype baseOffset, std::vector<Warning> &warnings,
                              int spriteNesting, const ParseLimits &limits, qsizetype &tagsLeft)
{
    std::vector<Tag> tags;
    qsizetype pos = 0;
    bool ended = false;
    while (pos < bytes.size()) {
        if (--tagsLeft < 0)
            return tags;
        ByteReader reader(bytes.sliced(pos));
        const quint16 codeAndLength = reader.u16();
        qsizetype length = codeAndLength & 0x3F;
        const bool longHeader = length == 0x3F;
        if (longHeader)
            length = reader.u32();
        if (!reader.ok() || length > reader.remaining()) {
            warnings.push_back({WarningCode::TruncatedTag,
                                QStringLiteral("%1 of %2 bytes overruns the data")
                                    .arg(tagName(codeAndLength >> 6))
                                    .arg(reader.ok() ? length : qsizetype(-1)),
                                baseOffset + pos});
            break;
        }
        Tag tag;
        tag.code = TagCode(codeAndLength >> 6);
        tag.offset = baseOffset + pos;
        tag.longHeader = longHeader;
        tag.body = reader.bytes(length);
        pos += reader.position();

        if (tag.is(TagCode::DefineSprite) && tag.body.size() > 4) {
            if (spriteNesting < limits.maxSpriteNesting)
                tag.children = parseTagList(tag.body.sliced(4), tag.bodyOffset() + 4, warnings, spriteNesting + 1,
                                            limits, tagsLeft);
            else
                warnings.push_back({WarningCode::NestingTooDeep,
                                    QStringLiteral("sprite inside %1 sprites").arg(spriteNesting), tag.offset});
        }
        ended = tag.is(TagCode::End);
        tags.push_back(std::move(tag));
        if (ended)
            break;
    }
    if (!ended)
        warnings.push_back({WarningCode::MissingEnd, QStringLiteral("tag list without End"), baseOffset + pos});
    else if (pos < bytes.size() && spriteNesting == 0)
        warnings.push_back({WarningCode::DataAfterEnd, QStringLiteral("%1 bytes after End").arg(bytes.size() - pos),
                            baseOffset + pos});
    return tags;
}

} // namespace

int Movie::frameCount() const
{
    // Looks at the top-level tags only; a ShowFrame inside a sprite is in that tag's children and
    // belongs to the sprite's own timeline.
    return int(std::count_if(tags.begin(), tags.end(), [](const Tag &tag) { return tag.is(TagCode::ShowFrame); }));
}

Result<Movie> parseMovie(const QByteArray &file, const ParseLimits &limits)
{
    if (file.size() < 3)
        return Error{ErrorCode::NotSwf, QStringLiteral("%1 bytes").arg(file.size()), 0};
    Header header;
    const QByteArrayView signature = QByteArrayView(file).first(3);
    if (signature == "FWS")
        header.compression = Compression::None;
    else if (signature == "CWS")
        header.compression = Compression::Zlib;
    else if (signature == "ZWS")
        header.compression = Compression::Lzma;
    else
        return Error{ErrorCode::NotSwf,
                     QStringLiteral("signature %1").arg(QString::fromLatin1(signature.toByteArray().toHex())), 0};
    if (file.size() < headerBytes)
        return truncated(QStringLiteral("file header"), 3);
    ByteReader reader(QByteArrayView(file).sliced(3));
    header.version = reader.u8();
    header.declaredLength = reader.u32();

    Movie movie;
    const QByteArrayView body = QByteArrayView(file).sliced(headerBytes);
    const qsizetype maxBody = limits.maxUncompressedSize - headerBytes;
    QByteArray uncompressed;
    switch (header.compression) {
    case Compression::None:
        if (body.size() > maxBody)
            return Error{ErrorCode::TooLarge, QStringLiteral("%1 bytes").arg(file.size()), 0};
        movie.data = file;
        break;
    case Compression::Zlib: {
        // The claimed length sizes the buffer only when the body could hold it.
        const qsizetype claimed = qsizetype(header.declaredLength) - headerBytes;
        const qsizetype expected = claimed <= plausibleRatio * body.size() + (qsizetype(1) << 20) ? claimed : 0;
        Result<QByteArray> inflated = inflateZlibAfter(file.first(headerBytes), body, maxBody, true, expected);
        if (!inflated)
            return Error{inflated.error().code, inflated.error().detail, headerBytes};
        movie.data = std::move(inflated).value();
        break;
    }
    case Compression::Lzma: {
        const qsizetype expected = std::max<qsizetype>(qsizetype(header.declaredLength) - headerBytes, 0);
        if (expected > maxBody)
            return Error{ErrorCode::TooLarge, QStringLiteral("claims %1 bytes").arg(header.declaredLength), 4};
        Result<QByteArray> decoded = decompressLzma(body, expected, maxBody);
        if (!decoded)
            return decoded.error();
        uncompressed = std::move(decoded).value();
        break;
    }
    }
    if (header.compression == Compression::Lzma) {
        movie.data.reserve(headerBytes + uncompressed.size());
        movie.data.append(file.first(headerBytes));
        movie.data.append(uncompressed);
    }

    Result<Header> fullHeader = readHeader(movie.data, header);
    if (!fullHeader)
        return fullHeader.error();
    movie.header = fullHeader.value();
    if (qsizetype(header.declaredLength) != movie.data.size())
        movie.warnings.push_back(
            {WarningCode::LengthMismatch,
             QStringLiteral("header says %1 bytes, the movie has %2").arg(header.declaredLength).arg(movie.data.size()),
             4});

    const qsizetype tagsStart = headerEnd(movie.data);
    qsizetype tagsLeft = limits.maxTags;
    movie.tags =
        parseTagList(QByteArrayView(movie.data).sliced(tagsStart), tagsStart, movie.warnings, 0, limits, tagsLeft);
    if (tagsLeft < 0)
        return Error{ErrorCode::TooLarge, QStringLiteral("more than %1 tags").arg(limits.maxTags), tagsStart};
    if (movie.frameCount() != movie.header.declaredFrameCount)
        movie.warnings.push_back({WarningCode::FrameCountMismatch,
                                  QStringLiteral("header says %1 frames, the movie has %2")
                                      .arg(movie.header.declaredFrameCount)
                                      .arg(movie.frameCount()),
                                  headerBytes});
    return movie;
}

} // namespace swf
