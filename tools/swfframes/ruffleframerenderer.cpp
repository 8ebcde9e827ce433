/*
 * Turns one frame job into a single call of the oracle's Ruffle harness and its answer into a
 * RenderOutcome. The quality is mapped to the harness's own enum, and the scripted input becomes
 * nested JSON arrays built event by event. The harness's message, if it has one, joins the
 * problems whatever the status is.
 */
#include "oracle/ruffleframes.h"
#include "tools/swfframes/framerenderer.h"

#include <QJsonObject>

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

QJsonObject webEvent(const InputEvent &event)
{
    using Kind = InputEvent::Kind;
    // Both name tables are indexed by the enum's value, so their order has to follow the enums'; a
    // kind inserted in the middle there needs its name at the same place here.
    static const char *const kindNames[] = {"MouseMove",        "MouseDown",   "MouseUp",   "MouseWheel",
                                            "KeyDown",          "KeyUp",       "TextInput", "TextControl",
                                            "SetClipboardText", "FocusGained", "FocusLost"};
    static const char *const buttonNames[] = {"Left", "Middle", "Right"};
    QJsonObject object{{QStringLiteral("type"), QLatin1String(kindNames[int(event.kind)])}};
    switch (event.kind) {
    case Kind::MouseMove:
    case Kind::MouseDown:
    case Kind::MouseUp:
        object.insert(QStringLiteral("pos"), QJsonArray{event.position.x(), event.position.y()});
        object.insert(QStringLiteral("btn"), QLatin1String(buttonNames[int(event.button)]));
        break;
    case Kind::MouseWheel:
        // One number serves both units; the member's name tells which one it is in.
        object.insert(event.wheelInPixels ? QStringLiteral("pixels") : QStringLiteral("lines"), event.wheelLines);
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        object.insert(QStringLiteral("key"), event.key);
        object.insert(QStringLiteral("code"), event.keyLocation);
        break;
    default:
        // The focus events land here along with the text and clipboard ones, so they carry a text
        // member too.
        object.insert(QStringLiteral("text"), event.text);
        break;
    }
    return object;
}

// Keeps one inner array per batch, empty ones included, because a batch's position ties it to its
// frame: batches of 2, 0 and 1 events give [[a, b], [], [c]].
QJsonArray webInput(const InputScript &input)
{
    QJsonArray batches;
    for (const std::vector<InputEvent> &batch : input.batches) {
        QJsonArray events;
        for (const InputEvent &event : batch)
            events.append(webEvent(event));
        batches.append(events);
    }
    return batches;
}

} // namespace

RenderOutcome RuffleFrameRenderer::render(const FrameJob &job, QTextStream &trace, QStringList &problems)
{
    using Status = oracle::RuffleFrames::Result::Status;
    const QList<int> frames(job.frames.begin(), job.frames.end());
    // A job without a size passes a default QSize, which is invalid rather than 0 by 0.
    const oracle::RuffleFrames::Result result = oracle::RuffleFrames::render(
        job.moviePath, job.size.value_or(QSize()), ruffleQuality(job.quality), frames, job.outDir, &trace, {},
        {webInput(job.input), job.logFetch, job.webgl, job.fileAddress, job.playerVersion});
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
