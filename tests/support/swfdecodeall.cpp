/*
 * Walks a movie's tag tree depth first, decodes each tag into a typed record and adds the outcome
 * to one DecodeCensus passed by reference through the recursion. A failure is counted and the walk
 * goes on, so a bad tag or script does not hide the ones after it. Scripts found inside records go
 * through a second decoding step.
 */
#include "tests/support/swfdecodeall.h"

#include "swf/records.h"

#include <variant>

namespace swftest {

namespace {

void countScript(QByteArrayView bytecode, DecodeCensus &census)
{
    const swf::Result<std::vector<swf::ActionRecord>> records = swf::decodeActionRecords(bytecode);
    if (!records) {
        ++census.failedScripts;
        return;
    }
    census.actionRecords += int(records->size());
    for (const swf::ActionRecord &record : *records) {
        // The results are dropped: the calls just run the target decoding on each action, whatever
        // its kind.
        swf::gotoFrameTarget(record);
        swf::gotoLabelTarget(record);
    }
}

void decodeTags(const std::vector<swf::Tag> &tags, bool inflatePixels, DecodeCensus &census)
{
    for (const swf::Tag &tag : tags) {
        ++census.tags;
        ++census.tagCounts[tag.rawCode()];
        const swf::Result<swf::Record> record = swf::decodeRecord(tag);
        if (!record) {
            ++census.failedRecords;
        } else if (const auto *action = std::get_if<swf::DoAction>(&record.value())) {
            countScript(action->bytecode, census);
        } else if (const auto *init = std::get_if<swf::DoInitAction>(&record.value())) {
            countScript(init->bytecode, census);
        } else if (const auto *button = std::get_if<swf::DefineButton>(&record.value())) {
            for (const swf::ButtonAction &buttonAction : button->actions)
                countScript(buttonAction.bytecode, census);
        } else if (const auto *bitmap = std::get_if<swf::DefineBitsLossless>(&record.value());
                   bitmap && inflatePixels) {
            const swf::Result<QByteArray> pixels = swf::inflateLossless(*bitmap);
            if (pixels)
                census.inflatedBytes += pixels->size();
        } else if (const auto *jpeg = std::get_if<swf::DefineBitsJpeg>(&record.value())) {
            // This runs even when inflatePixels is false, at a fixed 16 by 16 size, and the result
            // is not counted.
            if (!jpeg->alphaData.isEmpty())
                swf::inflateJpegAlpha(*jpeg, 16, 16);
        }
        // This stands outside the branches above, so children are visited even when their parent's
        // record failed to decode.
        decodeTags(tag.children, inflatePixels, census);
    }
}

} // namespace

DecodeCensus decodeEverything(const swf::Movie &movie, bool inflatePixels)
{
    DecodeCensus census;
    decodeTags(movie.tags, inflatePixels, census);
    return census;
}

} // namespace swftest
