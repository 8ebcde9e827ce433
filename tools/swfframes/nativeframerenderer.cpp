#include "tools/swfframes/framerenderer.h"

#include "playback/movie.h"
#include "playback/player.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace swfframes {

RenderOutcome NativeFrameRenderer::render(const FrameJob &job, QTextStream &trace, QStringList &problems)
{
    const playback::LoadResult loaded = playback::Movie::load(job.movie, QFileInfo(job.moviePath).absolutePath());
    if (!loaded.movie) {
        problems << playback::failureText(*loaded.failure);
        return RenderOutcome::Refused;
    }
    playback::Player player(loaded.movie);
    // The first frame already ran in the constructor: play it again with the handler in place.
    // As Flash's log writes a call, and the Ruffle side too.
    player.setTraceHandler([&trace](const QString &text) { trace << text << '\n'; });
    player.restart();
    QImage image(job.size.value_or(loaded.movie->stageSize()), QImage::Format_ARGB32_Premultiplied);
    const QDir outDir(job.outDir);
    for (int frame : job.frames) {
        player.gotoFrame(frame);
        player.render(image, job.quality);
        const std::optional<playback::EngineFailure> failure = player.failure();
        if (failure && failure->wantsAnotherEngine()) {
            problems << playback::failureText(*failure);
            return RenderOutcome::Refused;
        }
        const QString file = outDir.filePath(QStringLiteral("%1.png").arg(frame));
        if (!image.save(file, "PNG")) {
            problems << QStringLiteral("cannot write %1").arg(file);
            return RenderOutcome::WriteFailed;
        }
    }
    // As in the player, a movie whose script was stopped shows its last picture from then on.
    if (const std::optional<playback::EngineFailure> failure = player.failure())
        problems << playback::failureText(*failure);
    return RenderOutcome::Written;
}

} // namespace swfframes
