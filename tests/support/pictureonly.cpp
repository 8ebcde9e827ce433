/*
 * Rebuilds a movie file from the header and the tags that are not on the exclusion list, copying
 * each kept tag with its own header bytes.
 */
#include "tests/support/pictureonly.h"

#include <algorithm>
#include <iterator>

namespace swftest {

QByteArray pictureOnly(const swf::Movie &movie)
{
    constexpr swf::TagCode left[] = {swf::TagCode::SoundStreamHead, swf::TagCode::SoundStreamHead2,
                                     swf::TagCode::SoundStreamBlock, swf::TagCode::DoAction};
    if (movie.tags.empty())
        return {};
    QByteArray file = movie.data.left(movie.tags.front().offset);
    file[0] = 'F';
    for (const swf::Tag &tag : movie.tags) {
        if (std::find(std::begin(left), std::end(left), tag.code) == std::end(left))
            file += movie.data.mid(tag.offset, tag.bodyOffset() - tag.offset + tag.body.size());
    }
    // The header stores the file length in bytes 4 to 7, lowest byte first: 0x1234 becomes 34 12
    // 00 00.
    const quint32 length = quint32(file.size());
    for (int i = 0; i < 4; ++i)
        file[4 + i] = char((length >> (8 * i)) & 0xFF);
    return file;
}

} // namespace swftest
