#include "tools/swfframes/framerenderer.h"

#include "playback/movie.h"
#include "playback/player.h"
#include "tools/swfframes/nativeinput.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace swfframes {

namespace {

// Plays on to `frame` with each frame's batch injected after it, as the tests' harness does;
// `injected` counts the frames whose batch is in. Input leaves a state that no snapshot holds, so
// frames are played in order.
void playWithInput(playback::Player &player, const InputScript &input, int frame, int &injected)
{
    while (injected < frame) {
        if (player.framesShown() <= injected)
            player.advance();
        if (std::size_t(injected) < input.batches.size())
            NativeInput::inject(player, input.batches[std::size_t(injected)]);
        ++injected;
    }
}

} // namespace

RenderOutcome NativeFrameRenderer::render(const FrameJob &job, QTextStream &trace, QStringList &problems)
{
    const playback::LoadResult loaded = playback::Movie::load(job.movie, QFileInfo(job.moviePath).absolutePath());
    if (!loaded.movie) {
        problems << playback::failureText(*loaded.failure);
        return RenderOutcome::Refused;
    }
    if (const QString untakable = NativeInput::untakable(job.input); !untakable.isEmpty()) {
        problems << untakable;
        return RenderOutcome::Refused;
    }
    playback::Player player(loaded.movie);
    // The first frame already ran in the constructor: play it again with the handler in place.
    // As Flash's log writes a call, and the Ruffle side too.
    player.setTraceHandler([&trace](const QString &text) { trace << text << '\n'; });
    player.restart();
    QImage image(job.size.value_or(loaded.movie->stageSize()), QImage::Format_ARGB32_Premultiplied);
    const QDir outDir(job.outDir);
    int injected = 0;
    for (int frame : job.frames) {
        if (job.input.batches.empty())
            player.gotoFrame(frame);
        else
            playWithInput(player, job.input, frame, injected);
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
