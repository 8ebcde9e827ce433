/*
 * Reads filters in two stages. readFilterList() works out how many bytes each filter takes and
 * keeps them raw beside its kind; decodeFilter() turns one such entry into named fields, through
 * small readers that several kinds share. The sizes in filterSize() and the reads in
 * decodeFilter() describe the same layout and must change together, or the filters after a wrong
 * size are misread. Filter::parameters is a view, so the bytes behind the reader must outlive the
 * list.
 */
#include "swf/filter.h"

#include "swf/bytereader.h"

namespace swf {

namespace {

// The parameter bytes of each filter kind; the gradient kinds and convolution depend on counts.
qsizetype filterSize(FilterType type, ByteReader &peek)
{
    switch (type) {
    case FilterType::DropShadow:
        // 4 bytes of colour, 8 of blur, 8 of angle and distance, 2 of strength, 1 of flags and
        // passes.
        return 23;
    case FilterType::Blur:
        return 9;
    case FilterType::Glow:
        return 15;
    case FilterType::Bevel:
        return 27;
    case FilterType::GradientGlow:
    case FilterType::GradientBevel:
        // A gradient stop takes 4 bytes of colour and 1 of ratio; the 19 are blur, offset and
        // flags. 3 stops give 1 + 15 + 19 = 35.
        return 1 + qsizetype(peek.u8()) * 5 + 19;
    case FilterType::Convolution: {
        const qsizetype columns = peek.u8();
        const qsizetype rows = peek.u8();
        // A 3 by 3 kernel gives 2 + 8 + 36 + 5 = 51: the two counts, divisor and bias, nine
        // floats, then the colour and a flag byte.
        return 2 + 8 + columns * rows * 4 + 5;
    }
    case FilterType::ColorMatrix:
        return 80;
    }
    return -1;
}

Rgba readColor(ByteReader &reader)
{
    Rgba color;
    color.r = reader.u8();
    color.g = reader.u8();
    color.b = reader.u8();
    color.a = reader.u8();
    return color;
}

void readBlur(ByteReader &reader, FilterParameters &filter)
{
    filter.blurX = reader.fixed16();
    filter.blurY = reader.fixed16();
}

void readOffset(ByteReader &reader, FilterParameters &filter)
{
    filter.angle = reader.fixed16();
    filter.distance = reader.fixed16();
    filter.strength = reader.fixed8();
}

// Inner, knockout and composite, then `passesBits` of passes after the on-top flag when there is one.
void readFlags(ByteReader &reader, FilterParameters &filter, bool withOnTop)
{
    filter.inner = reader.flag();
    filter.knockout = reader.flag();
    filter.compositeSource = reader.flag();
    if (withOnTop)
        filter.onTop = reader.flag();
    // Flags and passes fill one byte, as 3 + 5 bits or 4 + 4, so passes reaches 31 or 15.
    filter.passes = int(reader.ubits(withOnTop ? 4 : 5));
}

void readGradient(ByteReader &reader, FilterParameters &filter)
{
    const int count = reader.u8();
    for (int i = 0; i < count; ++i)
        filter.gradientColors.push_back(readColor(reader));
    for (int i = 0; i < count; ++i)
        filter.gradientRatios.push_back(reader.u8());
    readBlur(reader, filter);
    readOffset(reader, filter);
    readFlags(reader, filter, true);
}

void readConvolution(ByteReader &reader, FilterParameters &filter)
{
    filter.columns = reader.u8();
    filter.rows = reader.u8();
    filter.divisor = reader.f32();
    filter.bias = reader.f32();
    for (int i = 0; i < filter.columns * filter.rows; ++i)
        filter.kernel.push_back(reader.f32());
    filter.defaultColor = readColor(reader);
    reader.ubits(6);
    filter.clamp = reader.flag();
    filter.preserveAlpha = reader.flag();
}

} // namespace

std::optional<FilterParameters> decodeFilter(const Filter &filter)
{
    ByteReader reader(filter.parameters);
    FilterParameters parameters;
    parameters.type = filter.type;
    switch (filter.type) {
    case FilterType::DropShadow:
        parameters.color = readColor(reader);
        readBlur(reader, parameters);
        readOffset(reader, parameters);
        readFlags(reader, parameters, false);
        break;
    case FilterType::Blur:
        readBlur(reader, parameters);
        parameters.passes = int(reader.ubits(5));
        break;
    case FilterType::Glow:
        parameters.color = readColor(reader);
        readBlur(reader, parameters);
        parameters.strength = reader.fixed8();
        readFlags(reader, parameters, false);
        break;
    case FilterType::Bevel:
        parameters.color = readColor(reader);
        parameters.highlight = readColor(reader);
        readBlur(reader, parameters);
        readOffset(reader, parameters);
        readFlags(reader, parameters, true);
        break;
    case FilterType::GradientGlow:
    case FilterType::GradientBevel:
        readGradient(reader, parameters);
        break;
    case FilterType::Convolution:
        readConvolution(reader, parameters);
        break;
    case FilterType::ColorMatrix:
        for (float &value : parameters.matrix)
            value = reader.f32();
        break;
    }
    // The reads above go unchecked; this one test keeps partly filled parameters from the caller.
    if (!reader.ok())
        return std::nullopt;
    return parameters;
}

std::vector<Filter> readFilterList(ByteReader &reader)
{
    std::vector<Filter> filters;
    const int count = reader.u8();
    for (int i = 0; i < count && reader.ok(); ++i) {
        const quint8 type = reader.u8();
        // Without a size for the kind, the start of the next filter is unknown, so the list ends
        // here.
        if (type > quint8(FilterType::GradientBevel)) {
            reader.reject();
            break;
        }
        // A second reader takes the counts, so `reader` stays put and the stored bytes still begin
        // with them, as decodeFilter() expects.
        ByteReader peek(reader.data().sliced(reader.position()));
        const qsizetype size = filterSize(FilterType(type), peek);
        filters.push_back({FilterType(type), reader.bytes(size)});
    }
    return filters;
}

} // namespace swf
