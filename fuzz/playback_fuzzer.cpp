// Loads a movie into the native engine and plays it: classification, timelines built from the tags,
// display lists, frame actions and gotos, seeks, the sound mixed and the stage painted small.

#include "playback/movie.h"
#include "playback/player.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const playback::LoadResult loaded = playback::Movie::load(file);
    if (!loaded.movie)
        return 0;
    playback::Player player(loaded.movie);
    player.setSoundEnabled(true);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 1; frame <= 120; ++frame) {
        player.advance();
        player.takeSound();
        if (frame % 8 == 0)
            player.render(image, frame % 16 == 0 ? playback::Quality::High : playback::Quality::Low);
    }
    player.gotoFrame(37);
    player.render(image);
    player.gotoFrame(3);
    player.render(image);
    return 0;
}
