#pragma once

// Helpers shared by the record decoders; not part of the layer's interface.

#include "swf/bytereader.h"
#include "swf/movie.h"
#include "swf/result.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace swf::detail {

// WrongTag unless the tag is one of `codes`.
inline std::optional<Error> checkTag(const Tag &tag, std::initializer_list<TagCode> codes)
{
    if (std::find(codes.begin(), codes.end(), tag.code) != codes.end())
        return std::nullopt;
    return Error{ErrorCode::WrongTag, QStringLiteral("%1 given").arg(tagName(tag.rawCode())), tag.offset};
}

// The decoded value, or the error the reader ran into while decoding it.
template <typename T> Result<T> finish(const ByteReader &reader, const Tag &tag, T value)
{
    if (reader.ok())
        return value;
    return Error{reader.rejected() ? ErrorCode::BadValue : ErrorCode::Truncated,
                 QStringLiteral("%1 at byte %2 of its body").arg(tagName(tag.rawCode())).arg(reader.position()),
                 tag.bodyOffset() + reader.position()};
}

// A count read from the data reserves no more than the bytes left could hold.
template <typename Vector> void reserveFor(Vector &vector, qsizetype count, const ByteReader &reader)
{
    vector.reserve(size_t(std::min(count, reader.remaining())));
}

} // namespace swf::detail
