#pragma once

#include <cstdint>
#include <vector>

namespace media {

// The post-filter Flash applies to Sorenson H.263 pictures whose header asks for deblocking: the
// edge filter of H.263 Annex J run over one plane's 8 × 8 block edges, horizontal edges first, with
// the strength the picture quantizer gives. It changes the shown picture only, never a reference.
//
// Ruffle, our reference, computes most samples with vector code that rounds halves of negative
// differences down and the samples past the last whole group of eight with scalar code that rounds
// towards zero; the filter follows it sample for sample so its pictures compare exactly.
class DeblockFilter final
{
public:
    // 0 (no change) for quantizer 0 or out of range.
    static int strengthForQuantizer(int quantizer);

    static void apply(uint8_t *plane, int stride, int width, int height, int strength);

    // Makes rows [top, bottom) of `filtered` what apply() makes of those rows of `plain`, leaving
    // the other rows as they are: a picture that changed in a few rows is filtered there alone.
    // Those rows and the ones around them that their filtering reads are filtered in `scratch`.
    static void applyToRows(const uint8_t *plain, int plainStride, uint8_t *filtered, int filteredStride, int width,
                            int height, int top, int bottom, int strength, std::vector<uint8_t> &scratch);
};

} // namespace media
