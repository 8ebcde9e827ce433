// Loads a movie into the native engine and plays it: classification, timelines built from the tags,
// display lists, frame actions and gotos, scripts, buttons and text fields under mouse and key input,
// seeks, the sound mixed and the stage painted small. The movie lies in a folder beside a movie it
// may import from or load; one outside the folder, whose sprite carries a label made up at each run
// and whose script traces it, must never lend it anything nor play in it.

#include "playback/movie.h"
#include "playback/player.h"
#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdint>

namespace {

// Exports as "cuadro" a sprite labelled `label`, and traces the label when it plays.
QByteArray lender(const QString &label)
{
    swf::MovieWriter sprite;
    sprite.frameLabel(label).showFrame();
    swf::MovieWriter movie(6);
    movie.defineSprite(1, 1, sprite);
    swf::ByteWriter exports;
    exports.u16(1).u16(1).string(QStringLiteral("cuadro"));
    movie.tag(swf::TagCode::ExportAssets, exports.data());
    movie.doAction(swf::ActionWriter().pushString(label).simple(swf::ActionCode::Trace).end().data());
    return movie.showFrame().movie();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        __builtin_trap();
}

struct Folders
{
    QTemporaryDir root;
    QString course;
    QString outsideLabel = QUuid::createUuid().toString(QUuid::Id128);

    Folders() : course(root.filePath(QStringLiteral("curso")))
    {
        if (!root.isValid() || !QDir().mkpath(course))
            __builtin_trap();
        writeFile(course + QStringLiteral("/prestamo.swf"), lender(QStringLiteral("dentro")));
        writeFile(root.filePath(QStringLiteral("prestamo.swf")), lender(outsideLabel));
        writeFile(root.filePath(QStringLiteral("fuera.swf")), lender(outsideLabel));
    }
};

void checkNothingCameFromOutside(const playback::Movie &movie, const QByteArray &file, const Folders &folders)
{
    const QString outside = playback::labelKey(folders.outsideLabel);
    if (file.toLower().contains(outside.toUtf8()))
        return;
    for (const auto &[id, sprite] : movie.sprites()) {
        for (const auto &[label, frame] : sprite.labels) {
            if (label == outside)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Folders folders;
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const playback::LoadResult loaded = playback::Movie::load(file, folders.course);
    if (!loaded.movie)
        return 0;
    checkNothingCameFromOutside(*loaded.movie, file, folders);
    playback::Player player(loaded.movie);
    const bool namesOutside = file.contains(folders.outsideLabel.toUtf8());
    player.setTraceHandler([&](const QString &line) {
        if (!namesOutside && line.contains(folders.outsideLabel))
            __builtin_trap();
    });
    // The first frame played as the player was made, before the handler.
    player.restart();
    player.setSoundEnabled(true);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 1; frame <= 120; ++frame) {
        player.advance();
        player.takeSound();
        if (frame % 8 == 0)
            player.render(image, frame % 16 == 0 ? playback::Quality::High : playback::Quality::Low);
        if (frame % 10 == 0) {
            // Input walks across the stage, the bytes choosing where.
            const double x = data[frame % size] * 40.0;
            const double y = data[(frame * 7) % size] * 40.0;
            player.mouseMove({x, y});
            player.mousePress();
            player.keyPress(data[(frame * 3) % size], data[(frame * 5) % size] & 0x7F);
            player.mouseMove({y, x});
            player.mouseRelease();
            player.keyRelease(data[(frame * 3) % size], 0);
        }
    }
    player.gotoFrame(37);
    player.render(image);
    player.gotoFrame(3);
    player.render(image);
    return 0;
}
