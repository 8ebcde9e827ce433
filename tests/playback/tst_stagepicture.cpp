/*
 * Checks the pictures that playback::Player draws, mostly by reaching the same frame in two ways
 * and comparing the images pixel by pixel. Three builders supply the movies: one with many kinds
 * of change at once, one with filters and blend modes, and one that adds a small tile a frame.
 * Playing is the reference for seeking, and a full repaint is the reference for repainting what
 * changed. The remaining tests read single pixels, count blended ones or look at the failure the
 * player keeps. A player starts on frame 1, so the loops advance from frame 2 on.
 */
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QtTest>

#include <list>

using namespace fixtures;

namespace {

// Forty frames of everything at once: a sprite with its own three frames moving across, bitmap tiles
// placed and removed, a rotated shape, colour transforms, a mask, and a script that jumps back
// from frame 30 to frame 10 and plays on.
QByteArray busyMovie()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red, {12, 12}));
    movie.defineShape(rectangle(2, Qt::blue, {12, 12}));
    movie.defineShape(rectangle(3, QColor(0, 160, 0), {30, 30}));
    defineSolidBitmap(movie, 4, {8, 8}, QColor(200, 120, 40));
    movie.defineShape(bitmapTile(5, 4, {8, 8}));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1)).showFrame();
    sprite.placeObject(replace(1, 2)).showFrame();
    sprite.placeObject(move(1, {3, 3})).showFrame();
    movie.defineSprite(10, 3, sprite);

    swf::PlaceObject mask = place(2, 3, {45, 25});
    // A mask covers the depths above its own up to clipDepth. From depth 2 with clipDepth 3 it
    // clips just the rotated shape on depth 3, while the sprite on depth 1 and the tiles from
    // depth 101 up stay whole.
    mask.clipDepth = 3;
    movie.placeObject(mask);
    for (int frame = 1; frame <= 40; ++frame) {
        if (frame == 1)
            movie.placeObject(place(1, 10, {0, 0}));
        else
            movie.placeObject(move(1, {frame % 60, frame / 2}));
        if (frame % 4 == 1)
            movie.placeObject(place(quint16(100 + frame), 5, {(frame * 7) % 72, (frame * 5) % 52}));
        // Takes away the tile placed six frames earlier: frame 11 removes depth 105, which frame 5
        // filled. The condition frame > 8 leaves out frame 7, so the tile of frame 1 on depth 101
        // stays.
        if (frame % 4 == 3 && frame > 8)
            movie.removeObject2(quint16(100 + frame - 6));
        swf::PlaceObject turned = frame == 1 ? place(3, 1, {50, 30}) : move(3, {50, 30});
        // The four values form a rotation by frame / 5 radians with a scale of 1.5, so frame 5 is
        // turned by one radian. Both place() and move() have to supply a matrix, as it is
        // dereferenced here.
        turned.matrix->scaleX = std::cos(frame / 5.0) * 1.5;
        turned.matrix->rotateSkew0 = std::sin(frame / 5.0) * 1.5;
        turned.matrix->rotateSkew1 = -std::sin(frame / 5.0) * 1.5;
        turned.matrix->scaleY = std::cos(frame / 5.0) * 1.5;
        swf::ColorTransform tint;
        // The multiplier is 8.8 fixed point with 256 as full opacity. It runs from 131 on frame 1
        // to 248 on frame 40, so the shape stays translucent and what lies under it keeps showing
        // through.
        tint.alphaMultiplier = qint16(128 + frame * 3);
        tint.greenAdd = qint16(frame * 4);
        turned.colorTransform = tint;
        movie.placeObject(turned);
        // Frame numbers in the action count from zero, so 9 means frame 10. play() follows so that
        // the timeline runs on after the jump.
        if (frame == 30)
            movie.doAction(swf::ActionWriter().gotoFrame(9).play().end().data());
        movie.showFrame();
    }
    return movie.movie();
}

swf::PlaceObject withFilter(swf::PlaceObject place, const swf::FilterParameters &filter)
{
    // The list is static and its elements do not move when it grows, so the parameter bytes stay
    // at the same address until the program ends, whatever refers to them. In a vector they could
    // move with the next filter added.
    static std::list<QByteArray> parameters;
    // Filters and blend modes exist from the third version of the PlaceObject tag on, so the
    // version is raised together with the field.
    place.version = 3;
    place.filters = std::vector<swf::Filter>{{filter.type, parameters.emplace_back(swf::filterParameterBytes(filter))}};
    return place;
}

swf::PlaceObject blended(swf::PlaceObject place, swf::BlendMode mode)
{
    place.version = 3;
    place.blendMode = mode;
    return place;
}

// Thirty frames of filtered and blended objects: a blurred sprite whose own frames change, a shape
// with a drop shadow moving across, a glow that stays while something moves under it, and blend
// modes over a moving shape.
QByteArray filteredMovie()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red, {12, 12}));
    movie.defineShape(rectangle(2, Qt::blue, {12, 12}));
    movie.defineShape(rectangle(3, QColor(0, 160, 0, 200), {30, 20}));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1)).placeObject(place(2, 2, {8, 4})).showFrame();
    sprite.placeObject(replace(1, 2)).showFrame();
    sprite.placeObject(move(2, {3, 9})).showFrame();
    movie.defineSprite(10, 3, sprite);

    swf::FilterParameters blur;
    blur.blurX = 3;
    blur.blurY = 5;
    blur.passes = 2;
    swf::FilterParameters shadow;
    shadow.type = swf::FilterType::DropShadow;
    shadow.color = {0, 0, 0, 180};
    shadow.blurX = shadow.blurY = 4;
    // The angle is in radians: 0.785398 is 45 degrees, which with a distance of 4 shifts the
    // shadow by about 2.8 both ways.
    shadow.angle = 0.785398;
    shadow.distance = 4;
    swf::FilterParameters glow;
    glow.type = swf::FilterType::Glow;
    glow.color = {255, 200, 0, 255};
    glow.blurX = glow.blurY = 6;
    glow.strength = 2;
    const swf::BlendMode modes[] = {swf::BlendMode::Multiply, swf::BlendMode::Difference, swf::BlendMode::Screen,
                                    swf::BlendMode::Invert};
    for (int frame = 1; frame <= 30; ++frame) {
        const QPoint moving((frame * 3) % 70, 30 + frame % 7);
        // The shape on depth 1 passes beneath the glowing one on depth 4, which is placed once and
        // not touched again. A repaint of the moved area must therefore include the glow above it.
        // At frame 24 the position wraps from 69 to 2, so the old and new areas lie far apart.
        movie.placeObject(frame == 1 ? place(1, 3, moving) : move(1, moving));
        if (frame == 1) {
            movie.placeObject(withFilter(place(2, 10, {5, 5}), blur));
            movie.placeObject(withFilter(place(4, 3, {40, 28}), glow));
        }
        const QPoint shadowed(frame % 50, 10 + frame / 3);
        movie.placeObject(withFilter(frame == 1 ? place(3, 1, shadowed) : move(3, shadowed), shadow));
        swf::PlaceObject over = frame == 1 ? place(5, 2, {35, 32}) : move(5, {35, 32});
        // The object keeps its place and changes its mode every five frames: Multiply up to frame
        // 4, Difference from 5, Screen from 10, Invert from 15, then Multiply again from 20. At
        // those steps the mode is the one thing about it that changes.
        movie.placeObject(blended(over, modes[(frame / 5) % 4]));
        movie.showFrame();
    }
    return movie.movie();
}

// A screen recording: a full backdrop of tiles, then one new tile a frame.
QByteArray recording()
{
    swf::MovieWriter movie = newMovie();
    defineSolidBitmap(movie, 1, {20, 20}, QColor(30, 60, 90));
    movie.defineShape(bitmapTile(2, 1, {20, 20}));
    quint16 depth = 1;
    for (int y = 0; y < 60; y += 20) {
        // Four columns by three rows give twelve tiles on depths 1 to 12, and the tiles of the
        // later frames go on from depth 13.
        for (int x = 0; x < 80; x += 20)
            movie.placeObject(place(depth++, 2, {x, y}));
    }
    movie.showFrame();
    for (int frame = 2; frame <= 12; ++frame) {
        // A frame uses two ids, one for the bitmap and one for its shape: frame 2 takes 104 and
        // 105, frame 3 takes 106 and 107. Frame 12 is the last for which both colour values fit in
        // 0 to 255, as 13 * 20 would be 260.
        const quint16 id = quint16(100 + frame * 2);
        defineSolidBitmap(movie, id, {10, 10}, QColor(frame * 20, 255 - frame * 20, 128));
        movie.defineShape(bitmapTile(quint16(id + 1), id, {10, 10}));
        movie.placeObject(place(depth++, quint16(id + 1), {(frame * 13) % 70, (frame * 7) % 50}));
        movie.showFrame();
    }
    return movie.movie();
}

QImage freshPicture(const std::shared_ptr<const playback::Movie> &movie, int frame, QSize size)
{
    // A new player carries nothing over from earlier seeks or pictures, so its image shows what
    // the frame looks like when reached directly.
    playback::Player player(movie);
    player.gotoFrame(frame);
    return picture(player, size);
}

} // namespace

class tst_StagePicture : public QObject
{
    Q_OBJECT

private slots:
    void seekingShowsTheFrameThatPlayingShows_data();
    void seekingShowsTheFrameThatPlayingShows();
    void seekingFarIntoAnEndlessLoopShowsWhatPlayingShows();
    void repaintingWhatChangedEqualsRepaintingEverything_data();
    void repaintingWhatChangedEqualsRepaintingEverything();
    void aSmallChangeRepaintsASmallRegion();
    void theStageIsFittedCentredWithBarsOfTheBackground();
    void aStageWrittenInPixelsIsDrawnAtTheOutputResolution();
    void lowQualityDrawsHardEdgesAndTheOthersSmoothOnes_data();
    void lowQualityDrawsHardEdgesAndTheOthersSmoothOnes();
    void aBitmapThatCannotBeDecodedReportsAFailure();
};

void tst_StagePicture::seekingShowsTheFrameThatPlayingShows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("stage size") << stage;
    // At 173 × 91 the 80 × 60 stage is scaled by 91 / 60, about 1.52, so edges fall between pixels
    // and bars appear at the sides.
    QTest::newRow("window size") << QSize(173, 91);
}

void tst_StagePicture::seekingShowsTheFrameThatPlayingShows()
{
    QFETCH(QSize, size);
    const auto movie = load(busyMovie());
    QVERIFY(movie);

    playback::Player sequential(movie);
    playback::Player seeking(movie);
    std::vector<QImage> played;
    std::vector<int> rootFrames;
    for (int frame = 1; frame <= 150; ++frame) {
        if (frame > 1)
            sequential.advance();
        played.push_back(picture(sequential, size));
        // The movie jumps back, so the number of frames shown and the root timeline's frame number
        // part ways. Both are recorded, and a seek has to restore both.
        rootFrames.push_back(sequential.currentFrame());
    }
    // Backwards, forwards and across snapshots, always from whatever the player showed last.
    for (int frame : {150, 1, 75, 74, 129, 64, 65, 2, 128, 31, 30, 10, 149}) {
        seeking.gotoFrame(frame);
        QCOMPARE(seeking.framesShown(), frame);
        QCOMPARE(seeking.currentFrame(), rootFrames[frame - 1]);
        if (picture(seeking, size) != played[frame - 1])
            QFAIL(qPrintable(QStringLiteral("frame %1 differs").arg(frame)));
    }
    QCOMPARE(freshPicture(movie, 150, size), played[149]);
}

void tst_StagePicture::seekingFarIntoAnEndlessLoopShowsWhatPlayingShows()
{
    // Far enough for the player to thin out its snapshots more than once.
    const auto movie = load(busyMovie());
    QVERIFY(movie);
    const std::vector<int> checked{20000, 9001, 16385, 3, 12345, 19999};
    std::map<int, QImage> played;
    playback::Player sequential(movie);
    for (int frame = 2; frame <= 20000; ++frame) {
        sequential.advance();
        // Images are kept just for the frames that are checked later, as holding all 20000 would
        // take a great deal of memory.
        if (std::find(checked.begin(), checked.end(), frame) != checked.end())
            played[frame] = picture(sequential);
    }
    played[3] = freshPicture(movie, 3, stage);

    playback::Player seeking(movie);
    // The first seek goes from frame 1 straight to 20000, and the later ones jump back and forth
    // from there with the same player.
    for (int frame : checked) {
        seeking.gotoFrame(frame);
        QCOMPARE(seeking.framesShown(), frame);
        if (picture(seeking) != played[frame])
            QFAIL(qPrintable(QStringLiteral("frame %1 differs").arg(frame)));
    }
}

void tst_StagePicture::repaintingWhatChangedEqualsRepaintingEverything_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<playback::Quality>("quality");
    QTest::newRow("animation, high") << busyMovie() << QSize(240, 180) << playback::Quality::High;
    QTest::newRow("animation, low, odd size") << busyMovie() << QSize(201, 97) << playback::Quality::Low;
    QTest::newRow("recording, medium") << recording() << QSize(160, 120) << playback::Quality::Medium;
    QTest::newRow("recording, high, scaled") << recording() << QSize(333, 250) << playback::Quality::High;
    QTest::newRow("filters and blend modes, high") << filteredMovie() << QSize(240, 180) << playback::Quality::High;
    QTest::newRow("filters and blend modes, low, odd size")
        << filteredMovie() << QSize(201, 97) << playback::Quality::Low;
}

void tst_StagePicture::repaintingWhatChangedEqualsRepaintingEverything()
{
    QFETCH(QByteArray, movie);
    QFETCH(QSize, size);
    QFETCH(playback::Quality, quality);
    const auto loaded = load(movie);
    QVERIFY(loaded);

    // Two players are needed because a player remembers what it has painted. One keeps drawing
    // into the same image, and the other gets a new image for each frame and so has to paint all
    // of it.
    playback::Player incremental(loaded);
    playback::Player full(loaded);
    QImage persistent(size, QImage::Format_ARGB32_Premultiplied);
    // Sixty frames go past the end of the recording, which has 12, and of the filtered movie,
    // which has 30. What happens after the last frame is compared too.
    for (int frame = 1; frame <= 60; ++frame) {
        if (frame > 1) {
            incremental.advance();
            full.advance();
        }
        incremental.render(persistent, quality);
        // A QImage made this way has undefined contents, so a pixel that render() left out would
        // probably show as a difference. The returned region must also be the whole image.
        QImage everything(size, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(full.render(everything, quality), QRegion(everything.rect()));
        if (persistent != everything) {
            everything.save(QDir::temp().filePath(QStringLiteral("full-%1.png").arg(frame)));
            persistent.save(QDir::temp().filePath(QStringLiteral("incremental-%1.png").arg(frame)));
            QFAIL(qPrintable(QStringLiteral("frame %1 differs (pictures in %2)").arg(frame).arg(QDir::tempPath())));
        }
    }
}

void tst_StagePicture::aSmallChangeRepaintsASmallRegion()
{
    const auto movie = load(recording());
    QVERIFY(movie);
    playback::Player player(movie);
    QImage image(QSize(800, 600), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(player.render(image), QRegion(image.rect()));
    // Nothing has changed since the call before and the image is the same, so the region must be
    // empty.
    QCOMPARE(player.render(image), QRegion());

    player.advance();
    const QRegion changed = player.render(image);
    qint64 area = 0;
    // The rectangles of a QRegion do not overlap, so their areas can be added.
    for (const QRect &rect : changed)
        area += qint64(rect.width()) * rect.height();
    // One 10 × 10 pixel tile of the 80 × 60 stage, drawn ten times larger, with its anti-aliasing margin.
    QVERIFY2(area > 100 * 100 && area < 110 * 110, qPrintable(QString::number(area)));
}

void tst_StagePicture::theStageIsFittedCentredWithBarsOfTheBackground()
{
    swf::MovieWriter movie(10, swf::Rect{0, 80 * 20, 0, 60 * 20});
    movie.setBackgroundColor(rgba(QColor(10, 20, 30)));
    movie.defineShape(rectangle(1, Qt::red, {80, 60}));
    movie.placeObject(place(1, 1)).showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);
    QCOMPARE(loaded->stageSize(), QSize(80, 60));
    QCOMPARE(loaded->background(), QColor(10, 20, 30));

    playback::Player player(loaded);
    // 300 × 100: the stage becomes 133.3 × 100, centred, with bars left and right.
    const QImage wide = picture(player, {300, 100});
    QCOMPARE(wide.pixelColor(150, 50), QColor(Qt::red));
    QCOMPARE(wide.pixelColor(80, 50), QColor(10, 20, 30));
    QCOMPARE(wide.pixelColor(220, 50), QColor(10, 20, 30));
    QCOMPARE(wide.pixelColor(85, 1), QColor(Qt::red));
    QCOMPARE(wide.pixelColor(215, 98), QColor(Qt::red));
    const QImage tall = picture(player, {100, 300});
    // At 100 × 300 the scale is 100 / 80 = 1.25 and the stage is 75 high, from 112.5 to 187.5.
    // Rows 110 and 190 therefore lie just outside it, in the bars.
    QCOMPARE(tall.pixelColor(50, 150), QColor(Qt::red));
    QCOMPARE(tall.pixelColor(50, 110), QColor(10, 20, 30));
    QCOMPARE(tall.pixelColor(50, 190), QColor(10, 20, 30));
}

void tst_StagePicture::aStageWrittenInPixelsIsDrawnAtTheOutputResolution()
{
    // The recorder's stage is 40 × 30 "twips" and its tiles carry a 1/20 scale: a bitmap of 40 × 30
    // pixels with a vertical edge between two colours must stay sharp at 400 × 300.
    swf::MovieWriter movie(10, swf::Rect{0, 40, 0, 30});
    swf::DefineBitsLossless bitmap;
    bitmap.id = 1;
    bitmap.format = swf::LosslessFormat::Rgb32;
    bitmap.width = 40;
    bitmap.height = 30;
    QByteArray pixels;
    for (int y = 0; y < 30; ++y) {
        // The four bytes are one filler byte, then red, green and blue. The length is given
        // because the literals contain zero bytes, at which a plain string would end.
        for (int x = 0; x < 40; ++x)
            pixels.append(x < 20 ? QByteArray("\xff\xff\x00\x00", 4) : QByteArray("\xff\x00\x00\xff", 4));
    }
    movie.defineBitsLossless(bitmap, pixels);
    swf::DefineShape shape = bitmapTile(2, 1, {2, 2});
    // The fill matrix maps bitmap pixels to twips, so a scale of 1 makes a pixel one twip wide and
    // the bitmap covers the 40 × 30 stage exactly.
    shape.shape.styles.fills[0].matrix.scaleX = 1;
    shape.shape.styles.fills[0].matrix.scaleY = 1;
    shape.bounds = swf::Rect{0, 40, 0, 30};
    shape.edgeBounds = shape.bounds;
    // The path starts at the origin with fill style 1, which is fills[0] as styles count from one.
    // The four edges add up to zero both ways and close the rectangle.
    shape.shape.records = {swf::StyleChange{swf::Point{0, 0}, std::nullopt, 1, std::nullopt, std::nullopt},
                           swf::StraightEdge{40, 0}, swf::StraightEdge{0, 30}, swf::StraightEdge{-40, 0},
                           swf::StraightEdge{0, -30}};
    movie.defineShape(shape);
    movie.placeObject(place(1, 2)).showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);

    playback::Player player(loaded);
    const QImage image = picture(player, {400, 300});
    // A bitmap pixel is ten output pixels wide, so the edge lies at x = 200 and the two samples
    // are two pixels from it. Blending between the pixel centres at 195 and 205 would change both
    // colours.
    QCOMPARE(image.pixelColor(198, 150), QColor(Qt::red));
    QCOMPARE(image.pixelColor(202, 150), QColor(Qt::blue));
}

void tst_StagePicture::lowQualityDrawsHardEdgesAndTheOthersSmoothOnes_data()
{
    QTest::addColumn<playback::Quality>("quality");
    QTest::addColumn<bool>("smoothEdges");
    QTest::newRow("low") << playback::Quality::Low << false;
    QTest::newRow("medium") << playback::Quality::Medium << true;
    QTest::newRow("high") << playback::Quality::High << true;
}

void tst_StagePicture::lowQualityDrawsHardEdgesAndTheOthersSmoothOnes()
{
    QFETCH(playback::Quality, quality);
    QFETCH(bool, smoothEdges);
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red, {30, 30}));
    swf::PlaceObject turned = place(1, 1, {40, 5});
    // Upright edges could fall exactly on pixel borders and give no blended pixels at any quality,
    // hence the turn by half a radian. The square then spans about 25.6 to 66.3 across and 5 to
    // 45.7 down, inside the stage.
    turned.matrix->scaleX = turned.matrix->scaleY = std::cos(0.5);
    turned.matrix->rotateSkew0 = std::sin(0.5);
    turned.matrix->rotateSkew1 = -std::sin(0.5);
    movie.placeObject(turned).showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);

    playback::Player player(loaded);
    QImage image(stage * 3, QImage::Format_ARGB32_Premultiplied);
    player.render(image, quality);
    int blended = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            // The comparison adds 0 or 1. A pixel that is neither the shape's red nor the white
            // background is a mixture of the two, and low quality must produce none.
            blended += color != QColor(Qt::red) && color != QColor(Qt::white);
        }
    }
    QCOMPARE(blended > 0, smoothEdges);
}

void tst_StagePicture::aBitmapThatCannotBeDecodedReportsAFailure()
{
    const auto loaded = load(undecodableBitmapMovie());
    QVERIFY(loaded);

    playback::Player player(loaded);
    // The image is thrown away: it is drawn so that a failure in drawing would be noticed. Frame 1
    // must not report one, which ties the failure expected below to frame 2.
    picture(player);
    QVERIFY(!player.failure());
    // The first failure is the one kept: the frames after it do not replace it.
    for (int frame = 2; frame <= 3; ++frame) {
        player.advance();
        picture(player);
    }
    const std::optional<playback::EngineFailure> failure = player.failure();
    QVERIFY(failure);
    QCOMPARE(failure->kind, playback::EngineFailure::Kind::DamagedPicture);
    QCOMPARE(failure->frame, 2);
    QVERIFY2(failure->detail.contains(u"bitmap 1"), qPrintable(failure->detail));
}

QTEST_MAIN(tst_StagePicture)
#include "tst_stagepicture.moc"
