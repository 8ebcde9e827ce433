// Prints what a whole 768 x 576 frame costs our engine with a blurred caption and a panel with a
// drop shadow, beside the same frame without the filters, and what a frame costs when only the
// caption's text changes.
//
//   bench_filters [frames]   (default 200)

#include "playback/player.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// In pixels. The movie's bounds and the image painted into both take this size, so the movie is
// drawn at its own scale.
constexpr QSize stageSize{768, 576};

// Leaves the type at the structure's default; movie() names the filter type beside the bytes.
QByteArray blur(double size, int passes)
{
    swf::FilterParameters filter;
    filter.blurX = filter.blurY = size;
    filter.passes = passes;
    return swf::filterParameterBytes(filter);
}

QByteArray dropShadow(double size, double distance, int passes)
{
    swf::FilterParameters filter;
    filter.type = swf::FilterType::DropShadow;
    filter.color = {0, 0, 0, 160};
    filter.blurX = filter.blurY = size;
    // In radians, a quarter of pi: 45 degrees.
    filter.angle = 0.785398;
    filter.distance = distance;
    filter.passes = passes;
    return swf::filterParameterBytes(filter);
}

// A background, a panel and a caption of forty letter-sized blocks on a bar, the letters changing
// colour every frame as a caption's text does.
QByteArray movie(bool filtered)
{
    // SWF measures in twips, 20 to a pixel, so 768 pixels become 15360; the rate is 8.8 fixed
    // point, so 25 * 256 is 25 frames a second.
    swf::MovieWriter writer(10, swf::Rect{0, stageSize.width() * 20, 0, stageSize.height() * 20}, 25 * 256);
    writer.defineShape(fixtures::rectangle(1, QColor(40, 90, 160), stageSize));
    writer.defineShape(fixtures::rectangle(2, QColor(240, 240, 230), {360, 260}));
    writer.defineShape(fixtures::rectangle(3, QColor(20, 20, 20, 200), {700, 70}));
    writer.defineShape(fixtures::rectangle(4, Qt::white, {12, 28}));
    writer.defineShape(fixtures::rectangle(5, Qt::yellow, {12, 28}));
    swf::MovieWriter caption;
    caption.placeObject(fixtures::place(1, 3));
    // Letters take depths 2 to 41, above the bar at depth 1. The last starts at 14 + 39 * 17 = 677
    // and ends at 689, inside the bar's 700 pixels.
    for (int letter = 0; letter < 40; ++letter)
        caption.placeObject(fixtures::place(quint16(2 + letter), 4, {14 + letter * 17, 20}));
    caption.showFrame();
    // The second frame swaps characters at the same depths: letters 0, 3, 6 and so on, 14 of the
    // 40, turn yellow and the others stay white.
    for (int letter = 0; letter < 40; ++letter)
        caption.placeObject(fixtures::replace(quint16(2 + letter), letter % 3 ? 4 : 5));
    caption.showFrame();
    writer.defineSprite(6, 2, caption);

    static QByteArray blurBytes = blur(4, 2);
    static QByteArray shadowBytes = dropShadow(8, 6, 2);
    swf::PlaceObject background = fixtures::place(1, 1);
    swf::PlaceObject panel = fixtures::place(2, 2, {204, 100});
    swf::PlaceObject bar = fixtures::place(3, 6, {34, 480});
    if (filtered) {
        // Filters need the third version of the place tag.
        panel.version = 3;
        panel.filters = std::vector<swf::Filter>{{swf::FilterType::DropShadow, shadowBytes}};
        bar.version = 3;
        // Set on the sprite's placement, the blur covers bar and letters together, so a changed
        // letter changes what is blurred.
        bar.filters = std::vector<swf::Filter>{{swf::FilterType::Blur, blurBytes}};
    }
    // The main timeline has this one frame; only the caption's sprite moves between its two.
    writer.placeObject(background).placeObject(panel).placeObject(bar).showFrame();
    return writer.movie();
}

struct Figures
{
    double wholeMs = 0;
    double changedMs = 0;
};

// Sorts its own copy. An even count gives the upper middle value: of 200, the one at index 100.
// The list must not be empty, which main ensures by asking for at least one frame.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(bool filtered, int frames)
{
    const playback::LoadResult loaded = playback::Movie::load(movie(filtered));
    if (!loaded.movie) {
        std::fprintf(stderr, "bench movie not loaded: %s\n", qPrintable(playback::failureText(*loaded.failure)));
        std::exit(1);
    }
    Figures figures;
    QElapsedTimer clock;
    std::vector<double> whole;
    std::vector<double> changed;
    playback::Player player(loaded.movie);
    QImage image(stageSize, QImage::Format_ARGB32_Premultiplied);
    // Untimed: the first paint has to draw everything and would otherwise count as a caption
    // change.
    player.render(image);
    for (int frame = 0; frame < frames; ++frame) {
        player.advance();
        // Started after advance(), so that only painting is timed.
        clock.start();
        player.render(image);
        changed.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Writing to the image behind the painter's back makes it repaint everything.
        image.bits();
        // The player has not advanced since the last paint, so this times the same picture drawn
        // whole.
        clock.start();
        player.render(image);
        whole.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // The order must match the fields of Figures.
    return {median(whole), median(changed)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is no number converts to 0 and so runs one frame, as do 0 and negative counts.
    const int frames = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    const Figures plain = measure(false, frames);
    const Figures filtered = measure(true, frames);
    std::printf("%d x %d stage, median of %d frames (ms)\n", stageSize.width(), stageSize.height(), frames);
    std::printf("%-34s %10s %10s\n", "", "whole", "caption");
    std::printf("%-34s %10.2f %10.2f\n", "without filters", plain.wholeMs, plain.changedMs);
    std::printf("%-34s %10.2f %10.2f\n", "blurred caption, shadowed panel", filtered.wholeMs, filtered.changedMs);
    return 0;
}
