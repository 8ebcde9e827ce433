/*
 * Builds small SWF movies in memory and checks what the player shows after a number of frames.
 * Data functions put each movie, its frame count and the expected outcome into a row; the tests
 * load the bytes, drive a Player with gotoFrame and compare single pixels, and for scripted movies
 * also the current frame and the playing flag. The count given to gotoFrame is of frames played,
 * not a place on the timeline: 4 on a looping three-frame movie ends at frame 1. The expected
 * colours rely on the shape ids of withShapes: 1 red, 2 blue, 3 green.
 */
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QtTest>

using namespace fixtures;

namespace {

// One expected pixel: a stage position and the exact colour there. A white probe checks that
// nothing is drawn at that point.
struct Probe
{
    QPoint point;
    QColor color;
};
using Probes = QList<Probe>;

// Colours are compared without tolerance, so these must equal what shapes and transforms produce.
// Green is 160 rather than 255, which is why the transforms that turn red into green add 160.
const QColor red(255, 0, 0);
const QColor green(0, 160, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

// Ends the frame that the caller left open with a stop script and the final showFrame, so the root
// stays there instead of looping. A caller that had already shown its last frame would get the
// stop in an extra frame after it.
QByteArray stopped(swf::MovieWriter movie)
{
    movie.doAction(swf::ActionWriter().stop().end().data());
    movie.showFrame();
    return movie.movie();
}

// Only defines the characters; the stage stays empty until a placeObject names one of them.
swf::MovieWriter withShapes()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, red));
    movie.defineShape(rectangle(2, blue));
    movie.defineShape(rectangle(3, green));
    return movie;
}

swf::PlaceObject colored(swf::PlaceObject place, swf::ColorTransform transform)
{
    place.colorTransform = transform;
    return place;
}

// Three frames, one colour each at the same spot, then the frame script under test.
QByteArray threeColours(int scriptFrame, const QByteArray &script, const QString &labelOnThird = {})
{
    swf::MovieWriter movie = withShapes();
    // Indexed by frame - 1, so frame 1 shows red, frame 2 blue and frame 3 green.
    const quint16 colours[] = {1, 2, 3};
    for (int frame = 1; frame <= 3; ++frame) {
        if (frame == 3 && !labelOnThird.isEmpty())
            movie.frameLabel(labelOnThird);
        // Only frame 1 gives a position. The later frames replace the character at depth 1 and
        // keep its matrix, so one probe point serves all three frames.
        movie.placeObject(frame == 1 ? place(1, colours[0], {30, 20}) : replace(1, colours[frame - 1]));
        // The script must precede showFrame to belong to this frame. A scriptFrame of 0 matches no
        // frame and gives a movie without a script.
        if (frame == scriptFrame)
            movie.doAction(script);
        movie.showFrame();
    }
    return movie.movie();
}

QColor colourOf(const QImage &image, QPoint point) { return image.pixelColor(point); }

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace. It lets the rows carry a Probes column.
Q_DECLARE_METATYPE(Probes)

class tst_Timeline : public QObject
{
    Q_OBJECT

private slots:
    void displayList_data();
    void displayList();
    void frameActions_data();
    void frameActions();
    void spritesLoopOnTheirOwnWhileTheRootIsStopped();
    void aRewindKeepsASpriteThatStaysOnTheStage();
};

void tst_Timeline::displayList_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("frame");
    QTest::addColumn<Probes>("probes");

    {
        swf::MovieWriter movie = withShapes();
        movie.placeObject(place(1, 1, {10, 10}));
        QTest::newRow("a placed character is drawn at its matrix")
            << stopped(movie) << 1 << Probes{{{20, 20}, red}, {{5, 5}, white}, {{35, 35}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        swf::PlaceObject first = place(1, 1, {50, 30});
        first.version = 1;
        // Red (255, 0, 0) loses its red to the multiplier 0 and gains 255 of blue, which gives
        // exactly (0, 0, 255).
        swf::ColorTransform toBlue;
        toBlue.redMultiplier = 0;
        toBlue.blueAdd = 255;
        first.colorTransform = toBlue;
        movie.placeObject(first);
        QTest::newRow("PlaceObject of the first version places with matrix and colour transform")
            << stopped(movie) << 1 << Probes{{{60, 40}, blue}, {{45, 25}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        movie.placeObject(place(1, 1, {0, 0})).showFrame();
        // The second probe lies where frame 1 had the object, so a player that draws it at the new
        // place without clearing the old one fails.
        movie.placeObject(move(1, {40, 0}));
        QTest::newRow("a modify moves the object") << stopped(movie) << 2 << Probes{{{50, 10}, red}, {{10, 10}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        movie.placeObject(place(1, 1, {40, 20})).showFrame();
        movie.placeObject(replace(1, 2));
        QTest::newRow("a replace swaps the character and keeps the matrix")
            << stopped(movie) << 2 << Probes{{{50, 30}, blue}, {{10, 10}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        // Both objects appear in frame 1 and go in frame 2, one by depth alone and one by
        // character and depth, so each kind of removal has its own probe.
        movie.placeObject(place(1, 1, {0, 0})).placeObject(place(2, 2, {40, 0})).showFrame();
        movie.removeObject2(1).removeObject(2, 2);
        QTest::newRow("RemoveObject and RemoveObject2 clear their depths")
            << stopped(movie) << 2 << Probes{{{10, 10}, white}, {{50, 10}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        // The deeper object comes first in the tags. At (15, 15) the two overlap and depth 5000
        // must win over depth 3; at (5, 5) only the red one is present.
        movie.placeObject(place(5000, 2, {10, 10})).placeObject(place(3, 1, {0, 0}));
        QTest::newRow("higher depths draw on top whatever the tag order")
            << stopped(movie) << 1 << Probes{{{15, 15}, blue}, {{5, 5}, red}};
    }
    {
        swf::MovieWriter movie = withShapes();
        movie.defineShape(rectangle(4, green, {40, 60}));
        movie.defineShape(rectangle(5, red, {80, 60}));
        // The mask is 40 wide and clips depth 2, which is 80 wide: red remains at x = 10 but not
        // at x = 41 or 60. Depth 3 lies beyond the clip depth, so its blue shows at (70, 50),
        // outside the mask. The green of the mask itself is not expected anywhere.
        swf::PlaceObject mask = place(1, 4);
        mask.clipDepth = 2;
        movie.placeObject(mask).placeObject(place(2, 5)).placeObject(place(3, 2, {60, 40}));
        movie.placeObject(place(4, 2, {20, 40}));
        QTest::newRow("a clip depth masks the depths up to it, and only those")
            << stopped(movie) << 1
            << Probes{{{10, 10}, red}, {{60, 10}, white}, {{70, 50}, blue}, {{30, 50}, blue}, {{41, 30}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        swf::ColorTransform toBlue;
        toBlue.redMultiplier = 0;
        toBlue.blueAdd = 255;
        movie.placeObject(colored(place(1, 1, {10, 10}), toBlue));
        QTest::newRow("a colour transform multiplies and adds")
            << stopped(movie) << 1 << Probes{{{20, 20}, blue}, {{5, 5}, white}};
    }
    {
        swf::MovieWriter movie = withShapes();
        movie.placeObject(place(1, 1, {10, 10})).showFrame();
        swf::ColorTransform toGreen;
        toGreen.redMultiplier = 0;
        toGreen.greenAdd = 160;
        // The position is the one already set, so only the colour differs between the two frames:
        // red times 0, plus 160 of green.
        swf::PlaceObject recolour = move(1, {10, 10});
        recolour.colorTransform = toGreen;
        movie.placeObject(recolour);
        QTest::newRow("a modify changes the colour transform alone")
            << stopped(movie) << 2 << Probes{{{20, 20}, green}};
    }
    {
        swf::MovieWriter sprite;
        sprite.placeObject(place(1, 1, {0, 0})).showFrame();
        sprite.placeObject(replace(1, 2)).showFrame();
        swf::MovieWriter movie = withShapes();
        movie.defineSprite(10, 2, sprite);
        swf::ColorTransform toGreen;
        toGreen.redMultiplier = 0;
        toGreen.greenAdd = 160;
        // The transform sits on the sprite, not on the shape inside it. In frame 1 the red child
        // turns into (0, 160, 0). In frame 2 the child is blue, which the transform leaves in
        // place, hence (0, 160, 255).
        movie.placeObject(colored(place(1, 10, {30, 30}), toGreen)).showFrame();
        movie.showFrame().showFrame();
        QTest::newRow("a sprite's colour transform reaches its children")
            << movie.movie() << 1 << Probes{{{40, 40}, green}, {{10, 10}, white}};
        QTest::newRow("a sprite moves on with its own timeline")
            << movie.movie() << 2 << Probes{{{40, 40}, QColor(0, 160, 255)}};
    }
    {
        swf::MovieWriter movie = withShapes();
        swf::PlaceObject hidden = place(1, 1, {10, 10});
        hidden.version = 3;
        hidden.visible = false;
        // Frame 1 ends here. The tags that follow belong to frame 2, which stays open until
        // stopped() closes it for the second row, while the first row looks at frame 1 only.
        movie.placeObject(hidden).placeObject(place(2, 2, {40, 10})).showFrame();
        swf::PlaceObject shown = move(2, {40, 10});
        shown.version = 3;
        shown.visible = false;
        movie.placeObject(shown);
        swf::PlaceObject back = move(1, {10, 10});
        back.version = 3;
        back.visible = true;
        movie.placeObject(back);
        QTest::newRow("an object placed invisible is not drawn")
            << movie.movie() << 1 << Probes{{{20, 20}, white}, {{50, 20}, blue}};
        QTest::newRow("a modify shows and hides an object")
            << stopped(movie) << 2 << Probes{{{20, 20}, red}, {{50, 20}, white}};
    }
    {
        // Starts without withShapes because the shape must be defined after its first use. The
        // early placement at depth 1 stays empty even in frame 2, when the character exists; the
        // new placement at depth 2 is drawn.
        swf::MovieWriter movie = newMovie();
        movie.placeObject(place(1, 1, {10, 10}));
        movie.defineShape(rectangle(1, red));
        movie.showFrame();
        movie.placeObject(place(2, 1, {40, 10}));
        QTest::newRow("a character is usable only once defined")
            << stopped(movie) << 2 << Probes{{{20, 20}, white}, {{50, 20}, red}};
    }
}

void tst_Timeline::displayList()
{
    QFETCH(QByteArray, movie);
    QFETCH(int, frame);
    QFETCH(Probes, probes);

    const auto loaded = load(movie);
    QVERIFY(loaded);
    playback::Player player(loaded);
    player.gotoFrame(frame);
    const QImage image = picture(player);
    for (const Probe &probe : probes)
        QCOMPARE(colourOf(image, probe.point), probe.color);
}

// Frame numbers in the actions count from 0 and expected frames from 1, so gotoFrame(0) leads to
// frame 1. A goto also stops the timeline. The jump happens within the step that reaches the
// script: the row with the label in frame 3 expects frame 3 after a single frame played.
void tst_Timeline::frameActions_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("framesPlayed");
    QTest::addColumn<int>("expectedFrame");
    QTest::addColumn<bool>("expectedPlaying");

    using swf::ActionWriter;
    QTest::newRow("without a script the movie loops at its end") << threeColours(0, {}) << 4 << 1 << true;
    // Two steps reach frame 2 and its stop; the other three leave the root there.
    QTest::newRow("stop holds the frame") << threeColours(2, ActionWriter().stop().end().data()) << 5 << 2 << false;
    QTest::newRow("play after stop goes on")
        << threeColours(1, ActionWriter().stop().play().end().data()) << 2 << 2 << true;
    QTest::newRow("gotoFrame jumps back and stops")
        << threeColours(3, ActionWriter().gotoFrame(0).end().data()) << 5 << 1 << false;
    {
        swf::MovieWriter movie = withShapes();
        movie.placeObject(place(1, 1, {30, 20})).doAction(ActionWriter().gotoFrame(99).end().data()).showFrame();
        movie.placeObject(replace(1, 2)).showFrame();
        // This play is the telltale: had the jump run the actions of the last frame, the movie
        // would be playing again, and the row expects it not to be.
        movie.placeObject(replace(1, 3)).doAction(ActionWriter().play().end().data()).showFrame();
        QTest::newRow("gotoFrame beyond the end lands on the last frame without its actions")
            << movie.movie() << 2 << 3 << false;
    }
    QTest::newRow("gotoFrame at the frame itself stops there")
        << threeColours(2, ActionWriter().gotoFrame(1).end().data()) << 4 << 2 << false;
    QTest::newRow("gotoLabel finds the label whatever its case")
        << threeColours(1, ActionWriter().gotoLabel(QStringLiteral("FIN")).end().data(), QStringLiteral("fin")) << 1
        << 3 << false;
    // Ñ and Ú do not match ñ and ú, so the label counts as missing and the movie simply plays on
    // to frame 2.
    QTest::newRow("gotoLabel ignores the case of ASCII letters only")
        << threeColours(1, ActionWriter().gotoLabel(QStringLiteral("ÑANDÚ")).end().data(), QStringLiteral("ñandú")) << 2
        << 2 << true;
    QTest::newRow("gotoLabel to a missing label does nothing")
        << threeColours(1, ActionWriter().gotoLabel(QStringLiteral("nada")).end().data()) << 2 << 2 << true;
    QTest::newRow("nextFrame moves on one frame and stops")
        << threeColours(1, ActionWriter().nextFrame().end().data()) << 3 << 2 << false;
    QTest::newRow("prevFrame moves back one frame and stops")
        << threeColours(3, ActionWriter().prevFrame().end().data()) << 4 << 2 << false;
}

void tst_Timeline::frameActions()
{
    QFETCH(QByteArray, movie);
    QFETCH(int, framesPlayed);
    QFETCH(int, expectedFrame);
    QFETCH(bool, expectedPlaying);

    const auto loaded = load(movie);
    QVERIFY(loaded);
    playback::Player player(loaded);
    player.gotoFrame(framesPlayed);
    QCOMPARE(player.currentFrame(), expectedFrame);
    QCOMPARE(player.isPlaying(), expectedPlaying);
    // Follows the shape ids, so blue comes before green. An expectedFrame outside 1 to 3 would
    // index past the array.
    const QColor colours[] = {red, blue, green};
    QCOMPARE(colourOf(picture(player), {40, 30}), colours[expectedFrame - 1]);
}

void tst_Timeline::spritesLoopOnTheirOwnWhileTheRootIsStopped()
{
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1)).showFrame();
    sprite.placeObject(replace(1, 2)).showFrame();
    sprite.placeObject(replace(1, 3)).showFrame();
    swf::MovieWriter movie = withShapes();
    movie.defineSprite(10, 3, sprite);
    movie.placeObject(place(1, 10, {30, 20}));
    const auto loaded = load(stopped(movie));
    QVERIFY(loaded);

    playback::Player player(loaded);
    // The sprite has three frames and starts over at the fourth step, while the root has a single
    // frame and stays at 1 throughout.
    const QColor expected[] = {red, blue, green, red, blue};
    for (int frame = 1; frame <= 5; ++frame) {
        player.gotoFrame(frame);
        QCOMPARE(player.currentFrame(), 1);
        QCOMPARE(colourOf(picture(player), {40, 30}), expected[frame - 1]);
    }
}

void tst_Timeline::aRewindKeepsASpriteThatStaysOnTheStage()
{
    // The sprite shows red, blue, green in turn; the root jumps from its frame 3 back to frame 2,
    // where the sprite is still on the stage: it keeps its own frame while the root's own object
    // goes back to where frame 2 put it.
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1)).showFrame();
    sprite.placeObject(replace(1, 2)).showFrame();
    sprite.placeObject(replace(1, 3)).showFrame();
    swf::MovieWriter movie = withShapes();
    movie.defineSprite(10, 3, sprite);
    movie.placeObject(place(1, 10, {30, 20})).showFrame();
    movie.placeObject(place(2, 1, {0, 0})).showFrame();
    movie.placeObject(move(2, {60, 40}));
    // The goto leads to frame 2 and stops the root, so the play after it is what keeps isPlaying
    // true.
    movie.doAction(swf::ActionWriter().gotoFrame(1).play().end().data());
    movie.showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);

    playback::Player player(loaded);
    // The third step reaches frame 3 and its script jumps back at once. By then the sprite has
    // gone from red through blue to green; if the rewind had created it anew, it would not show
    // green.
    player.gotoFrame(3);
    QCOMPARE(player.currentFrame(), 2);
    QVERIFY(player.isPlaying());
    const QImage image = picture(player);
    QCOMPARE(colourOf(image, {40, 30}), green);
    QCOMPARE(colourOf(image, {10, 10}), red);
    // Frame 3 had moved the red object here, so white proves that the move was undone.
    QCOMPARE(colourOf(image, {70, 50}), white);
}

QTEST_MAIN(tst_Timeline)
#include "tst_timeline.moc"
