#pragma once

#include <cstdint>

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
};

} // namespace media
