/*
 * Renders a job with Ruffle: translates the job's quality, size and frames into the oracle's
 * terms, makes one call, and translates the status back into a RenderOutcome.
 */
#include "oracle/ruffleframes.h"
#include "tools/swfframes/framerenderer.h"

namespace swfframes {

namespace {

oracle::RuffleFrames::Quality ruffleQuality(playback::Quality quality)
{
    switch (quality) {
    case playback::Quality::Low:
        return oracle::RuffleFrames::Quality::Low;
    case playback::Quality::Medium:
        return oracle::RuffleFrames::Quality::Medium;
    case playback::Quality::High:
        break;
    }
    return oracle::RuffleFrames::Quality::High;
}

} // namespace

RenderOutcome RuffleFrameRenderer::render(const FrameJob &job, QTextStream &trace, QStringList &problems)
{
    using Status = oracle::RuffleFrames::Result::Status;
    const QList<int> frames(job.frames.begin(), job.frames.end());
    // An absent size goes over as a default QSize, which Qt counts as invalid.
    const oracle::RuffleFrames::Result result = oracle::RuffleFrames::render(
        job.moviePath, job.size.value_or(QSize()), ruffleQuality(job.quality), frames, job.outDir, &trace);
    // A message is passed on whatever the status, so a successful run can report one too.
    if (!result.message.isEmpty())
        problems << result.message;
    switch (result.status) {
    case Status::Ok:
        return RenderOutcome::Written;
    case Status::Refused:
        return RenderOutcome::Refused;
    case Status::Unreadable:
        break;
    }
    return RenderOutcome::WriteFailed;
}

} // namespace swfframes
