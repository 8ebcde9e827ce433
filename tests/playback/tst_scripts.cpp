/*
 * Plays movies assembled from action text and checks what their scripts trace, draw, open and
 * sound. One group runs the swfframes tool with both the native engine and Ruffle and compares
 * their output; the rows Ruffle cannot judge run in a Player here and are held against written
 * answers. The rest drive a Player directly, frame by frame or with mouse and keys. A Player plays
 * frame 1 as it is made, so a test that wants that frame's traces sets its handler and then calls
 * restart(). Most movies share sprite 10, the red "box", so coordinates and ids recur from test to
 * test.
 */
#include "playback/movie.h"
#include "playback/player.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/playback/soundfixtures.h"
#include "tests/support/actionassembler.h"
#include "tests/support/toolrun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

namespace {

// The path is joined at compile time from a macro that the build has to define as a string
// literal.
const QString tool = QStringLiteral(ZAFREL_COURSE_DIR "/swfframes");

// The zero byte is the end action that closes the list. The version is passed on because the
// assembler encodes for it.
QByteArray code(const QString &source, int version) { return assembleActions(source, version) + QByteArray(1, '\0'); }

// A movie of one frame per script on the 80 × 60 stage; sprite 10 is a 20 × 20 red square named
// "box" at (10, 20) on depth 1 when `withBox`, and exported as "square".
QByteArray scriptedMovie(int version, const QStringList &frames, bool withBox = true, int spriteFrames = 1,
                         const QStringList &spriteScripts = {})
{
    // Stage sizes are in pixels and the header wants twips, 20 to a pixel: 80 × 60 becomes 1600 ×
    // 1200.
    swf::MovieWriter movie(quint8(version), swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.setBackgroundColor(rgba(Qt::white));
    movie.defineShape(rectangle(1, Qt::red));
    swf::MovieWriter sprite;
    for (int frame = 0; frame < spriteFrames; ++frame) {
        // Placed in the sprite's first frame only: a character stays on the display list until a
        // tag removes it, so later frames show it too.
        if (frame == 0)
            sprite.placeObject(place(1, 1));
        // The list may be shorter than the sprite is long, as with the default of no scripts. The
        // size is tested first so that at() is not asked for a missing entry.
        if (frame < spriteScripts.size() && !spriteScripts.at(frame).isEmpty())
            sprite.doAction(code(spriteScripts.at(frame), version));
        sprite.showFrame();
    }
    movie.defineSprite(10, quint16(spriteFrames), sprite);
    swf::ByteWriter exports;
    // One export: a count of 1, character 10 and its name. It is written even when the box is not
    // placed.
    exports.u16(1).u16(10).string(QStringLiteral("square"));
    movie.tag(swf::TagCode::ExportAssets, exports.data());
    for (int frame = 0; frame < frames.size(); ++frame) {
        if (frame == 0 && withBox) {
            // The timeline's depth 1 is what scripts call -16383, since they count from 16384
            // lower. Rows below that use getInstanceAtDepth rely on it.
            swf::PlaceObject box = place(1, 10, {10, 20});
            box.name = QStringLiteral("box");
            movie.placeObject(box);
        }
        // An empty text writes no action tag but still makes a frame, so rows use "" to lengthen
        // the timeline.
        if (!frames.at(frame).isEmpty())
            movie.doAction(code(frames.at(frame), version));
        movie.showFrame();
    }
    return movie.movie();
}

// A 6 × 4 opaque bitmap of 0x336699 in register 1 and its copy in register 2, red from (1, 2) to (3, 3).
const QString twoBitmaps = QStringLiteral(R"(
        push 4281558681, true, 4, 6, 4, "flash"; getvariable; push "display"; getmember; push "BitmapData"
        newmethod; store 1; pop
        push 0; push r:1; push "clone"; callmethod; store 2; pop
        push 4294901760, 2, 3, 2, 1, 4, "flash"; getvariable; push "geom"; getmember; push "Rectangle"; newmethod
        push 2; push r:2; push "fillRect"; callmethod; pop
)");

// PlaceObject2 clip actions (SWF 6 and later): event flags and code per handler.
QByteArray clipActions(const std::vector<std::pair<quint32, QString>> &handlers)
{
    // Layout: a reserved word, the union of all event flags, then for each handler its flags, the
    // size of its code and the code, closed by a zero flag word. The flags are written as 32 bits,
    // the width used from SWF 6 on.
    swf::ByteWriter out;
    // For handlers of 0x1 and 0x2 the union is 0x3.
    quint32 all = 0;
    for (const auto &[events, source] : handlers)
        all |= events;
    out.u16(0).u32(all);
    for (const auto &[events, source] : handlers) {
        const QByteArray bytes = code(source, 6);
        // The size lets a reader step from one handler to the next, so it must count the end
        // action that code() added.
        out.u32(events).u32(quint32(bytes.size())).bytes(bytes);
    }
    out.u32(0);
    return out.data();
}

// A clip with handlers for its load and for entering a frame, and optionally a script on its own
// first frame, which shows how the load event and that script are ordered.
QByteArray movieWithClipEvents(const QString &spriteScript = {})
{
    swf::MovieWriter movie(6, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.defineShape(rectangle(1, Qt::red));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1));
    if (!spriteScript.isEmpty())
        sprite.doAction(code(spriteScript, 6));
    sprite.showFrame();
    movie.defineSprite(10, 1, sprite);
    // The second handler counts in the clip's own variable `n`, so its lines also show how many
    // times it ran.
    const QByteArray handlers = clipActions({
        {0x1, R"(push "load "; push "_name"; getvariable; add2; trace)"},
        {0x2, R"(push "n"; push "n"; getvariable; increment; setvariable; push "enter "; push "n"; getvariable; add2;
                 trace)"},
    });
    swf::PlaceObject box = place(1, 10, {10, 20});
    box.name = QStringLiteral("clip");
    box.clipActions = handlers;
    movie.placeObject(box);
    // The root stops at once, but the clip's handler for each frame goes on: stopping a timeline
    // does not stop enter-frame events.
    movie.doAction(code(R"(push "frame"; trace; stop)", 6));
    movie.showFrame();
    return movie.movie();
}

// The frame's script is written ahead of the init actions and prints a global they set. "frame
// from init" can therefore appear only if the init actions run first in spite of the tag order.
QByteArray movieWithInitActions()
{
    swf::MovieWriter movie(6, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.defineShape(rectangle(1, Qt::red));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1)).showFrame();
    movie.defineSprite(10, 1, sprite);
    movie.doAction(code(R"(push "frame "; push "shared"; getvariable; add2; trace; stop)", 6));
    swf::ByteWriter init;
    // The body starts with the id of the sprite the actions belong to, 10. The value goes through
    // _global so that the root's script can see it.
    init.u16(10).bytes(
        code(R"(push "init"; trace; push "_global"; getvariable; push "shared", "from init"; setmember)", 6));
    movie.tag(swf::TagCode::DoInitAction, init.data());
    movie.showFrame();
    return movie.movie();
}

// A root timeline whose frames hold scripts and placements of sprite 10 in the tag order given; a
// placement is written "@NAME DEPTH", or "@ DEPTH" for a clip without a name, with "events" after it
// for handlers that trace their event, "ratio=N" for a ratio, "shape" to place the shape (character 1)
// "move" to modify what stands at the depth and "x=N" to put it N pixels right; "-DEPTH" removes. Sprite 10 has one
// frame per script in `spriteScripts`.
QByteArray taggedMovie(const std::vector<QStringList> &frames, const QStringList &spriteScripts)
{
    // SWF 7, which makes names case-sensitive in the scripts of these rows.
    swf::MovieWriter movie(7, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.defineShape(rectangle(1, Qt::red));
    swf::MovieWriter sprite;
    // Nothing is placed inside sprite 10 here: its clips have scripts and a position but no size.
    for (const QString &script : spriteScripts) {
        if (!script.isEmpty())
            sprite.doAction(code(script, 7));
        sprite.showFrame();
    }
    movie.defineSprite(10, quint16(spriteScripts.size()), sprite);
    // Each handler prints the name of its event, so the expected lists read as the order in which
    // the events fire.
    const QByteArray events = clipActions({{0x200, R"(push "initialize"; trace)"},
                                           {0x40000, R"(push "construct"; trace)"},
                                           {0x1, R"(push "load"; trace)"},
                                           {0x4, R"(push "unload"; trace)"}});
    for (const QStringList &tags : frames) {
        for (const QString &tag : tags) {
            // The first character decides what a tag is, so a script given to this helper must not
            // begin with "-" or "@". "-1" removes whatever stands at depth 1.
            if (tag.startsWith(u'-')) {
                movie.removeObject2(quint16(tag.mid(1).toInt()));
                continue;
            }
            if (!tag.startsWith(u'@')) {
                movie.doAction(code(tag, 7));
                continue;
            }
            // "@clip 1 events" splits into "clip", "1" and "events", and "@ 3" into an empty name
            // and "3". The empty part is kept, so the depth is at index 1 either way.
            const QStringList parts = tag.mid(1).split(u' ');
            swf::PlaceObject clip = place(quint16(parts.at(1).toInt()), 10);
            if (!parts.at(0).isEmpty())
                clip.name = parts.at(0);
            for (const QString &option : parts.mid(2)) {
                if (option.startsWith(QLatin1String("ratio="))) {
                    // "ratio=" is six characters long: "ratio=65535" gives 65535, the largest
                    // value the 16-bit field holds.
                    clip.ratio = quint16(option.mid(6).toInt());
                } else if (option == QLatin1String("shape")) {
                    clip.characterId = 1;
                } else if (option.startsWith(QLatin1String("x="))) {
                    // The matrix starts afresh, so the clip keeps no other scale or turn. "x=30"
                    // becomes 600 twips.
                    clip.matrix = swf::Matrix{};
                    clip.matrix->translateX = option.mid(2).toInt() * 20;
                } else if (option == QLatin1String("move")) {
                    clip.move = true;
                    // A move carries no character id: with one, the tag would replace what stands
                    // at the depth instead of changing it.
                    clip.characterId.reset();
                } else if (option == QLatin1String("keyless")) {
                    // A key press handler sized with no room for its key code, then a load handler.
                    const QByteArray load = code(R"(push "load"; trace)", 7);
                    swf::ByteWriter actions;
                    // The union 0x20001 announces a key press and a load. The key press record has
                    // size 0, so not even its key code fits, and the reader must still find the
                    // next record right after it.
                    actions.u16(0).u32(0x20001).u32(0x20000).u32(0);
                    actions.u32(0x1).u32(quint32(load.size())).bytes(load).u32(0);
                    clip.clipActions = actions.data();
                } else {
                    // Any other word lands here. The rows use "events", but a misspelt option
                    // would also add the handlers.
                    clip.clipActions = events;
                }
            }
            movie.placeObject(clip);
        }
        // Ends one entry of `frames`. An empty list gives a frame without tags.
        movie.showFrame();
    }
    return movie.movie();
}

// Scene and label data claiming four billion labels, before the first frame's script.
QByteArray hostileSceneDataMovie()
{
    swf::MovieWriter movie(8, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    // The length 6 is given because the first byte is zero: without it the QByteArray would end
    // there and come out empty.
    movie.tag(swf::TagCode::DefineSceneAndFrameLabelData, QByteArray("\x00\xff\xff\xff\xff\x0f", 6));
    movie.doAction(code(R"(push "played"; trace; stop)", 8));
    movie.showFrame();
    return movie.movie();
}

// Sprite 10, placed as "box", holds shape 1, whose definition claims a pixel more on the left and on
// the right than its edges reach, and a height of 60.1 pixels.
QByteArray claimedBoundsMovie(const QString &script)
{
    swf::MovieWriter movie(7, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    // The edges span 200 × 1200 twips, while the stated bounds span 240 × 1202: 12 pixels instead
    // of 10, and 60.1 instead of 60. The two widths tell which of them a script was given.
    swf::DefineShape shape = rectangle(1, Qt::red, {10, 60});
    shape.bounds = swf::Rect{-20, 220, -1, 1201};
    movie.defineShape(shape);
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1));
    sprite.showFrame();
    movie.defineSprite(10, 1, sprite);
    swf::PlaceObject box = place(1, 10);
    box.name = QStringLiteral("box");
    movie.placeObject(box);
    movie.doAction(code(script, 7));
    movie.showFrame();
    return movie.movie();
}

// A video stream without frames placed as "vid", and the script.
QByteArray namedVideoMovie(const QString &script)
{
    swf::MovieWriter movie(7, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    swf::ByteWriter define;
    // Character 1, no frames, 64 × 48 pixels. With no frames there is nothing to decode, so the
    // row is about the name alone.
    define.u16(1).u16(0).u16(64).u16(48).u8(0).u8(2);
    movie.tag(swf::TagCode::DefineVideoStream, define.data());
    swf::PlaceObject video = place(1, 1);
    video.name = QStringLiteral("vid");
    movie.placeObject(video);
    movie.doAction(code(script, 7));
    movie.showFrame();
    return movie.movie();
}

// Runs the tool as a separate process without a display, so its two engines can be compared by
// exit code and output.
testsupport::ToolRun swfframes(const QStringList &arguments) { return testsupport::runWithoutDisplay(tool, arguments); }

// Plays in this process and returns the traced lines. The rows it serves give the number of frames
// played, counting the first.
QStringList nativeTrace(const QByteArray &bytes, int frames)
{
    const auto movie = load(bytes);
    // Returned as a line of its own, so a movie that fails to load shows up in the comparison as
    // "not loaded" instead of as an empty list.
    if (!movie)
        return {QStringLiteral("not loaded")};
    QStringList lines;
    playback::Player player(movie);
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    // The constructor has already played frame 1 unheard. restart() plays it again for the
    // handler, and going forward from there continues without repeating it.
    player.restart();
    player.gotoFrame(frames);
    return lines;
}

} // namespace

class tst_Scripts final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with the one of the same name ending in _data, so the two names must be
    // changed together.
    void scriptsPrintWhatRufflePrints_data();
    void scriptsPrintWhatRufflePrints();
    void timelineScriptsMatchRuffleFrameByFrame();
    void pathsAndHostAnswers_data();
    void pathsAndHostAnswers();
    void timelinesRunInFlashsOrder_data();
    void timelinesRunInFlashsOrder();
    void badCodeStopsTheMovieCleanly_data();
    void badCodeStopsTheMovieCleanly();
    void seekingReplaysTheScripts();
    void buttonsAnswerTheMouse();
    void oldButtonsActOnRelease();
    void clipHandlersAnswerTheMouseAndKeys();
    void theStillPointerFollowsEachFrame_data();
    void theStillPointerFollowsEachFrame();
    void aDisabledClipHearsNoMouse();
    void getUrlOpensOnlyWebAddresses();
    void firstFrameAddressesWaitForTheHandler();
    void scriptsStartAndStopSounds_data();
    void scriptsStartAndStopSounds();
    void buttonsPlayTheirSounds();

private:
    // Shared by the tests that write movies and pictures. It is removed with the test object, so
    // file names have to be distinct within one run.
    QTemporaryDir m_dir;
};

// Checked before anything else, since a folder that was not made would turn up as puzzling
// failures of the tool.
void tst_Scripts::initTestCase() { QVERIFY(m_dir.isValid()); }

void tst_Scripts::scriptsPrintWhatRufflePrints_data()
{
    // In the scripts of these rows a call pushes its arguments last first, then their count, the
    // object and the method name. The count must be right, as it is what tells callmethod how many
    // values to take off the stack.
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("frames");

    // clang-format off
    QTest::newRow("frame scripts in order, stop at the end") << scriptedMovie(6, {
        R"(push "one"; trace)", R"(push "two"; trace)", R"(push "three"; trace; stop)"}) << 6;
    // Two frames played for five: after b the playhead returns to the start, so the lines are a,
    // b, a, b, a.
    QTest::newRow("a movie without stop loops") << scriptedMovie(6, {
        R"(push "a"; trace)", R"(push "b"; trace)"}) << 5;
    // Frame 1 jumps to frame 3 by number, so "never" must not be printed. _currentframe counts
    // from 1 and reads 3 there, with _totalframes at 6. Ten frames are played, which leaves time
    // to reach the stop and stay on it.
    QTest::newRow("goto by number and label, timeline properties") << scriptedMovie(6, {
        R"(push "start "; push "_currentframe"; getvariable; add2; trace; push 3; push 1; push "_root"; getvariable;
           push "gotoAndPlay"; callmethod; pop)",
        R"(push "never"; trace)",
        R"(push "third "; push "_currentframe"; getvariable; add2; trace; push "_totalframes"; getvariable; trace)",
        R"(push "fourth"; trace; gotolabel "end")",
        R"(push "skipped"; trace)",
        R"(push "at the end"; trace; stop)"}) << 10;
    // The box is 20 × 20 at (10, 20). Doubling _xscale makes _width 40, and turning it by 90
    // degrees lays that side upright, so _height then reads 40. Writing 33.5 to _x checks a
    // fraction that is a whole number of twips, 670.
    QTest::newRow("clip properties read and written") << scriptedMovie(8, {R"(
        push "box"; getvariable; store 1; pop
        push r:1; push "_x"; getmember; trace; push r:1; push "_y"; getmember; trace
        push r:1; push "_width"; getmember; trace; push r:1; push "_height"; getmember; trace
        push r:1; push "_xscale"; getmember; trace; push r:1; push "_alpha"; getmember; trace
        push r:1; push "_visible"; getmember; trace; push r:1; push "_name"; getmember; trace
        push r:1; push "_currentframe"; getmember; trace; push r:1; push "_totalframes"; getmember; trace
        push r:1; push "_xscale", 200; setmember; push r:1; push "_width"; getmember; trace
        push r:1; push "_rotation", 90; setmember; push r:1; push "_rotation"; getmember; trace
        push r:1; push "_height"; getmember; trace
        push r:1; push "_x", 33.5; setmember; push r:1; push "_x"; getmember; trace
        push r:1; push "_alpha", 50; setmember; push r:1; push "_alpha"; getmember; trace
        push r:1; push "_parent"; getmember; push "_currentframe"; getmember; trace
        stop)"}) << 2;
    // Two sprite frames against three root frames: the sprite loops on its own while the root goes
    // on and stops, so the fourth frame holds a sprite line without a new root line.
    QTest::newRow("sprite and root scripts interleave as Flash runs them") << scriptedMovie(6, {
        R"(push "root 1"; trace)", R"(push "root 2"; trace)", R"(push "root 3"; trace; stop)"}, true, 2,
        {R"(push "sprite 1"; trace)", R"(push "sprite 2"; trace)"}) << 4;
    // The handler is set in frame 1 and first called in the next, so four frames count up to "tick
    // 3". The movie has a single frame, whose script does not run again, or it would set n back to
    // 0.
    QTest::newRow("onEnterFrame runs every frame after it is set") << scriptedMovie(7, {R"(
        push "n", 0; setvariable
        push "_root"; getvariable; push "onEnterFrame"; function () {
            push "n"; push "n"; getvariable; increment; setvariable; push "tick "; push "n"; getvariable; add2; trace
        }; setmember)"}) << 4;
    // The box's handler and its frame scripts both run in later frames, so the output shows which
    // goes first. The sprite stops on its second frame, while its onEnterFrame continues.
    QTest::newRow("a clip's onEnterFrame and its frame scripts") << scriptedMovie(7, {R"(
        push "box"; getvariable; push "onEnterFrame"; function () { push "box enter"; trace }; setmember)",
        R"(push "root 2"; trace; stop)"}, true, 2, {R"(push "box 1"; trace)", R"(push "box 2"; trace; stop)"}) << 4;
    // The root moves the sprite while its own script runs: gotoAndStop(3) must be visible in
    // _currentframe at once, and prevFrame then gives 2.
    QTest::newRow("sprite timeline control from the root") << scriptedMovie(6, {R"(
        push 0; push "box"; getvariable; push "stop"; callmethod; pop
        push 3, 1; push "box"; getvariable; push "gotoAndStop"; callmethod; pop
        push "box"; getvariable; push "_currentframe"; getmember; trace
        push 0; push "box"; getvariable; push "prevFrame"; callmethod; pop
        push "box"; getvariable; push "_currentframe"; getmember; trace
        stop)"}, true, 4, {R"(push "s1"; trace)", R"(push "s2"; trace)", R"(push "s3"; trace)", R"(push "s4"; trace)"})
        << 3;
    // The box sits below 0, so the next free depth starts at 0. "copy" at 5 raises it to 6. With
    // "empty" at 9, swapDepths(9) exchanges the two, so "copy" answers 9. After "twin" is removed
    // the highest is still 9, and the next free depth is 10.
    QTest::newRow("attach, create, duplicate, swap and remove clips") << scriptedMovie(7, {R"(
        push 0; push "_root"; getvariable; push "getNextHighestDepth"; callmethod; trace
        push 5, "copy", "square", 3; push "_root"; getvariable; push "attachMovie"; callmethod; store 1; pop
        push r:1; push "_name"; getmember; trace; push r:1; push "_width"; getmember; trace
        push 0; push "_root"; getvariable; push "getNextHighestDepth"; callmethod; trace
        push 9, "empty", 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod; store 2; pop
        push r:2; push "_width"; getmember; trace
        push 7, "twin", 2; push "box"; getvariable; push "duplicateMovieClip"; callmethod; pop
        push "twin"; getvariable; push "_x"; getmember; trace
        push 9, 1; push "copy"; getvariable; push "swapDepths"; callmethod; pop
        push 0; push "copy"; getvariable; push "getDepth"; callmethod; trace
        push 0; push "twin"; getvariable; push "removeMovieClip"; callmethod; pop
        push "twin"; getvariable; typeof; trace
        push 0; push "_root"; getvariable; push "getNextHighestDepth"; callmethod; trace
        stop)"}) << 2;
    // The box at (10, 20) spans 10 to 30 and 20 to 40 on the root, so xMin is 10 and yMax 40. The
    // point (5, 5) maps to (15, 25) and back to 5. The first hit test asks for (15, 25), inside
    // the box, and the second for (5, 5), outside it.
    QTest::newRow("bounds, coordinates and hit tests") << scriptedMovie(7, {R"(
        push "_root"; getvariable; push 1; push "box"; getvariable; push "getBounds"; callmethod; store 1; pop
        push r:1; push "xMin"; getmember; trace; push r:1; push "yMax"; getmember; trace
        push "x", 5, "y", 5, 2; initobject; store 2; pop
        push r:2; push 1; push "box"; getvariable; push "localToGlobal"; callmethod; pop
        push r:2; push "x"; getmember; trace; push r:2; push "y"; getmember; trace
        push r:2; push 1; push "box"; getvariable; push "globalToLocal"; callmethod; pop
        push r:2; push "x"; getmember; trace
        push false, 25, 15, 3; push "box"; getvariable; push "hitTest"; callmethod; trace
        push true, 5, 5, 3; push "box"; getvariable; push "hitTest"; callmethod; trace
        stop)"}) << 2;
    // The points (10, 10), (50, 10) and (10, 40) make a right triangle 40 wide and 30 high. The
    // point (45, 35) lies in its bounding box but beyond the slanted side, so testing by shape
    // must miss it, while (15, 15) hits. After clear() the width is 0.
    QTest::newRow("a drawn shape's bounds and hit tests") << scriptedMovie(7, {R"(
        push 3, "drawn", 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod; store 1; pop
        push 100, 16711680, 2, r:1; push "beginFill"; callmethod; pop
        push 10, 10, 2, r:1; push "moveTo"; callmethod; pop
        push 10, 50, 2, r:1; push "lineTo"; callmethod; pop
        push 40, 10, 2, r:1; push "lineTo"; callmethod; pop
        push 0, r:1; push "endFill"; callmethod; pop
        push r:1; push "_width"; getmember; trace; push r:1; push "_height"; getmember; trace
        push "_root"; getvariable; push 1, r:1; push "getBounds"; callmethod; store 2; pop
        push r:2; push "xMin"; getmember; trace; push r:2; push "yMax"; getmember; trace
        push true, 35, 45, 3, r:1; push "hitTest"; callmethod; trace
        push true, 15, 15, 3, r:1; push "hitTest"; callmethod; trace
        push 0, r:1; push "clear"; callmethod; pop
        push r:1; push "_width"; getmember; trace
        stop)"}) << 2;
    // The file is complete before play starts, so loaded equals total. In the second line the
    // first 0 stays on the stack as the left operand of less2 and the second 0 is the argument
    // count.
    QTest::newRow("the whole file is loaded") << scriptedMovie(6, {R"(
        push 0; push "_root"; getvariable; push "getBytesLoaded"; callmethod;
        push 0; push "_root"; getvariable; push "getBytesTotal"; callmethod; equals2; trace
        push 0; push 0; push "_root"; getvariable; push "getBytesTotal"; callmethod; less2; trace
        push "_framesloaded"; getvariable; push "_totalframes"; getvariable; equals2; trace
        stop)", ""}) << 2;
    // SWF 4 has no methods, so the script reads _framesloaded and _totalframes by property number.
    // gotoframe counts from 0: gotoframe 1 leads to "waiting" and gotoframe 2 to "playing".
    // Everything is loaded from the start, so "waiting" is not printed.
    QTest::newRow("a SWF 4 preloader waits for its frames") << scriptedMovie(4, {
        R"(push "", 12; getproperty; push "", 5; getproperty; less; not; if loaded; gotoframe 1; play; jump done
           loaded: push "loaded"; trace; gotoframe 2; play
           done:)",
        R"(push "waiting"; trace)",
        R"(push "playing"; trace; stop)"}, false) << 4;
    // Values a script sets must come back as they went in: the colour 0xFF8000 as 16744448 and the
    // volume 40. No key has been pressed, so isDown(37) is false.
    QTest::newRow("stage, key, mouse, sound and color built-ins") << scriptedMovie(8, {R"(
        push "Stage"; getvariable; push "width"; getmember; trace
        push "Stage"; getvariable; push "height"; getmember; trace
        push "Key"; getvariable; push "LEFT"; getmember; trace
        push "Key"; getvariable; push "SPACE"; getmember; trace
        push 37, 1; push "Key"; getvariable; push "isDown"; callmethod; trace
        push "Mouse"; getvariable; push "hide"; getmember; typeof; trace
        push "box"; getvariable; push 1, "Color"; newobject; store 1; pop
        push 0xFF8000, 1; push r:1; push "setRGB"; callmethod; pop
        push 0; push r:1; push "getRGB"; callmethod; trace
        push 0, "Sound"; newobject; store 2; pop
        push 40, 1; push r:2; push "setVolume"; callmethod; pop
        push 0; push r:2; push "getVolume"; callmethod; trace
        push 0, "ContextMenu"; newobject; store 3; pop
        push 0; push r:3; push "hideBuiltInItems"; callmethod; pop
        push r:3; push "builtInItems"; getmember; push "zoom"; getmember; trace
        stop)"}) << 2;
    // flash.geom's classes, and a clip's matrix and colours through its Transform.
    QTest::newRow("points, rectangles, matrices and transforms") << scriptedMovie(8, {R"(
        push 4, 3, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod; store 1; pop
        push r:1; trace; push r:1; push "length"; getmember; trace
        push 10, 1; push r:1; push "normalize"; callmethod; pop; push r:1; trace
        push 40, 20, 2, 1, 4, "flash"; getvariable; push "geom"; getmember; push "Rectangle"; newmethod; store 2; pop
        push r:2; trace; push r:2; push "right"; getmember; trace; push r:2; push "bottomRight"; getmember; trace
        push 30, 30, 5, 5, 4, "flash"; getvariable; push "geom"; getmember; push "Rectangle"; newmethod
        push 1; push r:2; push "intersection"; callmethod; trace
        push 6, 5, 2; push r:2; push "contains"; callmethod; trace
        push 0, "flash"; getvariable; push "geom"; getmember; push "Matrix"; newmethod; store 3; pop
        push 2, 3, 2; push r:3; push "scale"; callmethod; pop
        push 10, 30, 2; push r:3; push "translate"; callmethod; pop; push r:3; trace
        push 1, 1, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod
        push 1; push r:3; push "transformPoint"; callmethod; trace
        push 0, "flash"; getvariable; push "geom"; getmember; push "ColorTransform"; newmethod; store 1; pop
        push r:1; push "rgb", 16744448; setmember; push r:1; trace; push r:1; push "rgb"; getmember; trace
        push "box"; getvariable; push "transform"; getmember; push "matrix"; getmember; trace
        push "box"; getvariable; push "transform"; getmember; push "matrix"
        push 7, 5, 1, 0, 0, 2, 6, "flash"; getvariable; push "geom"; getmember; push "Matrix"; newmethod; setmember
        push "box"; getvariable; push "_x"; getmember; trace
        push "box"; getvariable; push "_xscale"; getmember; trace
        push "box"; getvariable; push "_width"; getmember; trace
        push "box"; getvariable; push "transform"; getmember; push "pixelBounds"; getmember; trace
        push "box"; getvariable; push "_alpha", 50; setmember
        push "box"; getvariable; push "transform"; getmember; push "concatenatedColorTransform"; getmember; trace
        stop)"}) << 2;
    // Pixels read back through premultiplied alpha, fills, copies, Flash's dissolve order and noise.
    QTest::newRow("bitmap pixels") << scriptedMovie(8, {R"(
        push 4281558681, true, 4, 6, 4, "flash"; getvariable; push "display"; getmember; push "BitmapData"
        newmethod; store 1; pop
        push r:1; push "width"; getmember; trace; push r:1; push "rectangle"; getmember; trace
        push 2164195328, 1, 1, 3; push r:1; push "setPixel32"; callmethod; pop
        push 1, 1, 2; push r:1; push "getPixel32"; callmethod; trace
        push 1, 1, 2; push r:1; push "getPixel"; callmethod; trace
        push -1, -1, 2; push r:1; push "getPixel32"; callmethod; trace
        push 4278255360, 3, 2, 1, 0, 4, "flash"; getvariable; push "geom"; getmember; push "Rectangle"; newmethod
        push 2; push r:1; push "fillRect"; callmethod; pop
        push 0, 0, 2; push r:1; push "getPixel32"; callmethod; trace
        push 3, 5, 2; push r:1; push "getPixel32"; callmethod; trace
        push 4294901760, 3, 5, 3; push r:1; push "floodFill"; callmethod; pop
        push 0, 5, 2; push r:1; push "getPixel32"; callmethod; trace
        push 0; push r:1; push "clone"; callmethod; store 2; pop
        push 4278190335, 7, 3; push 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod
        push r:1; push "rectangle"; getmember; push r:2; push 6; push r:1; push "pixelDissolve"; callmethod; trace
        push 5, 4, 2; push r:1; push "getPixel32"; callmethod; trace
        push 5, 4, 2; push r:2; push "getPixel32"; callmethod; trace
        push true, 15, 200, 10, 42, 5; push r:2; push "noise"; callmethod; pop
        push 2, 3, 2; push r:2; push "getPixel32"; callmethod; trace
        push 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod; store 3; pop
        push r:3, 255, r:3, 3; push r:1; push "hitTest"; callmethod; trace
        push 0; push r:2; push "dispose"; callmethod; pop; push r:2; push "width"; getmember; trace
        push 0; push r:2; push "dispose"; callmethod; trace
        push 0, 0, 2; push "flash"; getvariable; push "display"; getmember; push "BitmapData"; newmethod
        push "height"; getmember; trace
        stop)"}) << 2;
    // Channels copied and mixed, colours transformed, pixels scrolled, bounds, differences and palettes.
    QTest::newRow("bitmap channels copied and merged") << scriptedMovie(8, {twoBitmaps + R"(
        push 4, 1, 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod
        push r:2; push "rectangle"; getmember; push r:2; push 5; push r:1; push "copyChannel"; callmethod; pop
        push 0, 0, 2; push r:1; push "getPixel32"; callmethod; trace
        push 2, 1, 2; push r:1; push "getPixel32"; callmethod; trace
        push 128, 64, 32, 16, 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod
        push r:2; push "rectangle"; getmember; push r:2; push 7; push r:1; push "merge"; callmethod; pop
        push 2, 1, 2; push r:1; push "getPixel32"; callmethod; trace
        stop)"}) << 2;
    // The arguments are stacked last first: multipliers 2, 0.5, 1, 1 and offsets -40, 0, 10, 20.
    // For 0x336699 that makes red 51 × 2 - 40 = 62, green 102 × 0.5 = 51 and blue 153 + 10 = 163,
    // with alpha held at 255. The scroll moves the picture by 2 across and 1 down.
    QTest::newRow("bitmap colours transformed and scrolled") << scriptedMovie(8, {twoBitmaps + R"(
        push 20, 10, 0, -40, 1, 1, 0.5, 2, 8, "flash"; getvariable; push "geom"; getmember; push "ColorTransform"
        newmethod; push r:1; push "rectangle"; getmember; push 2; push r:1; push "colorTransform"; callmethod; pop
        push 0, 0, 2; push r:1; push "getPixel32"; callmethod; trace
        push 1, 2, 2; push r:1; push "scroll"; callmethod; pop
        push 0, 0, 2; push r:1; push "getPixel32"; callmethod; trace
        push 3, 2, 2; push r:1; push "getPixel32"; callmethod; trace
        stop)"}) << 2;
    // The third bitmap is half transparent and serves as a mask for copying register 2 over
    // register 1. At (3, 2) the source is red, so the result lies about halfway between red and
    // 0x336699. At (0, 0) both bitmaps hold the same colour, so mixing should change nothing much.
    QTest::newRow("bitmap copied through an alpha bitmap") << scriptedMovie(8, {twoBitmaps + R"(
        push 2147483648, true, 4, 6, 4, "flash"; getvariable; push "display"; getmember; push "BitmapData"
        newmethod; store 3; pop
        push true; push 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod; push r:3
        push 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod
        push r:2; push "rectangle"; getmember; push r:2; push 6; push r:1; push "copyPixels"; callmethod; pop
        push 3, 2, 2; push r:1; push "getPixel32"; callmethod; trace
        push 0, 0, 2; push r:1; push "getPixel32"; callmethod; trace
        stop)"}) << 2;
    // The palette for red has a single entry, while the pixel's red is 51, so the look-up goes
    // past the end of the array. The palettes for the other channels are left out.
    QTest::newRow("bitmap palettes") << scriptedMovie(8, {twoBitmaps + R"(
        push 0, 1; initarray; push 0, 0, 2, "flash"; getvariable; push "geom"; getmember
        push "Point"; newmethod; push r:2; push "rectangle"; getmember; push r:2; push 4; push r:2
        push "paletteMap"; callmethod; pop
        push 0, 0, 2; push r:2; push "getPixel32"; callmethod; trace
        stop)"}) << 2;
    // Without a script in the sprite: load comes once with the clip's name, then the counting
    // handler runs frame after frame.
    QTest::newRow("clip event handlers of a placed clip") << movieWithClipEvents() << 4;
    // The same clip with a script on its first frame, to settle which of the two comes first.
    QTest::newRow("a clip's load event and its first frame's script")
        << movieWithClipEvents(R"(push "clip frame"; trace)") << 3;
    // Three frames are played, so init actions that ran more than once would add a second "init"
    // line.
    QTest::newRow("init actions run once before the frame") << movieWithInitActions() << 3;
    // clang-format on
}

void tst_Scripts::scriptsPrintWhatRufflePrints()
{
    QFETCH(QByteArray, movie);
    QFETCH(int, frames);
    // The row's title becomes the file name, so titles must differ and avoid characters a file
    // name cannot hold, such as a slash.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + ".swf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(movie) == movie.size());
    // Closed now because another process reads the file while `file` is still in scope.
    file.close();
    const QString frame = QString::number(frames);
    const testsupport::ToolRun native =
        swfframes({QStringLiteral("--trace"), QStringLiteral("--engine"), QStringLiteral("native"), path,
                   m_dir.filePath(QStringLiteral("native")), frame});
    // A failure of the native engine fails the test, whereas one of Ruffle below skips it: Ruffle
    // depends on what the machine offers.
    QVERIFY2(native.exitCode == 0, qPrintable(native.err));
    const testsupport::ToolRun ruffle =
        swfframes({QStringLiteral("--trace"), QStringLiteral("--engine"), QStringLiteral("ruffle"), path,
                   m_dir.filePath(QStringLiteral("ruffle")), frame});
    if (ruffle.exitCode != 0)
        QSKIP(qPrintable(QStringLiteral("Ruffle cannot run here: %1").arg(ruffle.err)));
    // The whole output is compared as bytes, so order and number formatting have to agree and not
    // just the values.
    QCOMPARE(native.out, ruffle.out);
    // Two engines that both print nothing would agree as well. This makes sure the scripts ran.
    QVERIFY(!native.out.isEmpty());
}

void tst_Scripts::timelineScriptsMatchRuffleFrameByFrame()
{
    // One colour a frame; the scripts jump by number and by label, in another letter case.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::black};
    // The playhead goes 1, 2 to 4, 5 to 6 by label, 7 to 3, then 4 again and round through the
    // same jumps. Twelve frames cover the cycle more than twice.
    const QString scripts[] = {
        QString(),
        R"(push 4, 1; push "_root"; getvariable; push "gotoAndPlay"; callmethod; pop)",
        QString(),
        QString(),
        R"(push "SIX", 1; push "_root"; getvariable; push "gotoAndPlay"; callmethod; pop)",
        QString(),
        R"(push 3, 1; push "_root"; getvariable; push "gotoAndPlay"; callmethod; pop)",
    };
    swf::MovieWriter movie(7, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    for (int frame = 0; frame < 7; ++frame) {
        movie.defineShape(rectangle(quint16(frame + 1), colours[frame], stage));
        // Each frame replaces the character at depth 1, so the stage is filled by one colour at a
        // time. Characters are numbered from 1, hence frame + 1.
        movie.placeObject(frame == 0 ? place(1, 1) : replace(1, quint16(frame + 1)));
        // Index 5 is the sixth frame. The label is in small letters and the script asks for "SIX",
        // so the search has to ignore case even in SWF 7.
        if (frame == 5)
            movie.frameLabel(QStringLiteral("six"));
        if (!scripts[frame].isEmpty())
            movie.doAction(code(scripts[frame], 7));
        movie.showFrame();
    }
    const QString path = m_dir.filePath(QStringLiteral("colours.swf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(movie.movie());
    file.close();
    QStringList frames;
    for (int frame = 1; frame <= 12; ++frame)
        frames << QString::number(frame);
    // Both engines play the same file and the same frames, each into a folder named after it,
    // where frame 3 is expected as 3.png.
    for (const QString &engine : {QStringLiteral("native"), QStringLiteral("ruffle")}) {
        const testsupport::ToolRun run =
            swfframes(QStringList{QStringLiteral("--engine"), engine, path, m_dir.filePath(engine)} + frames);
        if (engine == QLatin1String("ruffle") && run.exitCode != 0)
            QSKIP("Ruffle cannot run here");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }
    for (const QString &frame : frames) {
        const QImage native(m_dir.filePath(QStringLiteral("native/%1.png").arg(frame)));
        const QImage ruffle(m_dir.filePath(QStringLiteral("ruffle/%1.png").arg(frame)));
        // Point (40, 30) is the middle of the stage. One pixel is enough, since a frame is a
        // single colour from edge to edge.
        QVERIFY2(native.pixelColor(40, 30) == ruffle.pixelColor(40, 30),
                 qPrintable(QStringLiteral("frame %1: %2 natively, %3 in Ruffle")
                                .arg(frame, native.pixelColor(40, 30).name(), ruffle.pixelColor(40, 30).name())));
    }
}

void tst_Scripts::pathsAndHostAnswers_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QStringList>("expected");

    // Ruffle plays the movie inside a wrapper on _level1: paths are checked here against Flash's answers.
    // clang-format off
    QTest::newRow("target paths") << scriptedMovie(6, {R"(
        push "box"; getvariable; push "_target"; getmember; trace
        push "_root"; getvariable; push "_target"; getmember; trace
        push "box"; getvariable; push ""; add2; trace
        push "box"; getvariable; push "_parent"; getmember; push ""; add2; trace
        push "_level0"; getvariable; push "box"; getmember; push "_name"; getmember; trace
        stop)"})
        << QStringList{"/box", "/", "_level0.box", "_level0", "box"};
    // attachMovie takes "square", "copy", 5 and {p: 7}. The constructor prints p and gets 7, so
    // the object's values were copied before it ran. The second line checks that the clip itself
    // owns __constructor__, as an object made with new does.
    QTest::newRow("attachMovie's init object is in place when the class constructor runs, as new's marks") << scriptedMovie(7, {R"(
        push "C"; function () { push "this"; getvariable; push "p"; getmember; trace
            push "__constructor__", 1; push "this"; getvariable; push "hasOwnProperty"; callmethod; trace }
        setvariable
        push "C"; getvariable; push "prototype", 0, "MovieClip"; newobject; setmember
        push "C"; getvariable; push "square", 2; push "Object"; getvariable; push "registerClass"; callmethod; pop
        push "p", 7, 1; initobject; push 5, "copy", "square", 4; push "_root"; getvariable
        push "attachMovie"; callmethod; pop; stop)"})
        << QStringList{"7", "true"};
    // The empty clip is 0 wide, so no scale can make it 20: its scale becomes 0. The square of 20
    // × 20 attached afterwards is measured through that scale, which leaves both sides at 0.
    QTest::newRow("sizing a clip with nothing in it yet sizes it to nothing for good") << scriptedMovie(7, {R"(
        push 5, "e", 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod; pop
        push "e"; getvariable; push "_width", 20; setmember
        push 1, "inside", "square", 3; push "e"; getvariable; push "attachMovie"; callmethod; pop
        push "e"; getvariable; push "_width"; getmember; trace; push "e"; getvariable; push "_height"; getmember
        trace; stop)"})
        << QStringList{"0", "0"};
    // "vid" resolves to undefined, unlike a named shape, which answers with the clip it is in.
    QTest::newRow("a named video does not stand for its clip")
        << namedVideoMovie(R"(push "vid"; getvariable; typeof; trace; stop)") << QStringList{"undefined"};
    // The stated bounds are 240 twips wide, so _width is 12 and not the 10 of the edges. A height
    // of 60.1 pixels scaled to 25 must read back as exactly 25, which rounding to whole twips, 500
    // here, makes possible.
    QTest::newRow("scripts measure a shape by its definition's rectangle, in whole twips")
        << claimedBoundsMovie(R"(push "box"; getvariable; push "_width"; getmember; trace
            push "box"; getvariable; push "_height", 25; setmember
            push "box"; getvariable; push "_height"; getmember; push 25; equals2; trace; stop)")
        << QStringList{"12", "true"};
    // Ruffle stops on these; the answers are those Flash documents: compare() gives the difference per channel.
    QTest::newRow("bitmap bounds and differences") << scriptedMovie(8, {twoBitmaps + R"(
        push true, 4294901760, 4294967295, 3; push r:2; push "getColorBoundsRect"; callmethod; trace
        push r:1, 1; push r:2; push "compare"; callmethod; store 3; pop
        push 3, 2, 2; push r:3; push "getPixel32"; callmethod; trace
        push r:2, 1; push r:2; push "compare"; callmethod; trace
        stop)"}) 
        << QStringList{"(x=1, y=2, w=3, h=2)", "-3368345", "0"};
    // The timeline's depth 1 is -16383 for a script, which finds the box. Inside the box the same
    // depth holds a plain shape, which is no object for scripts, so its clip answers instead:
    // "box" again.
    QTest::newRow("getInstanceAtDepth: a clip by a script's depth, a shape's clip, nothing at an empty depth")
        << scriptedMovie(7, {R"(
        push -16383, 1; push "_root"; getvariable; push "getInstanceAtDepth"; callmethod; push "_name"; getmember
        trace
        push -16383, 1; push "box"; getvariable; push "getInstanceAtDepth"; callmethod; push "_name"; getmember
        trace
        push 4, 1; push "_root"; getvariable; push "getInstanceAtDepth"; callmethod; typeof; trace
        stop)"})
        << QStringList{"box", "box", "undefined"};
    // The method is looked up without being called, so the type shows whether it exists for the
    // movie's version.
    QTest::newRow("Flash 6 has no getInstanceAtDepth") << scriptedMovie(6, {R"(
        push "_root"; getvariable; push "getInstanceAtDepth"; getmember; typeof; trace; stop)"})
        << QStringList{"undefined"};
    // Asks for the bounds of a clip without content twice: in its own space, then in that of
    // _root. The two rows that follow run this same script under different versions.
    const QString emptyClipBounds = QStringLiteral(R"(
        push 3, "e"; push 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod; pop
        push 0; push "e"; getvariable; push "getBounds"; callmethod; push "xMin"; getmember; trace
        push "_root"; getvariable; push 1; push "e"; getvariable; push "getBounds"; callmethod; push "yMax"; getmember
        trace; stop)");
    // 6710886.35 pixels are 134217727 twips, a marker for "no bounds" and not a measured place.
    // SWF 7 gives it in both spaces.
    QTest::newRow("an empty clip's bounds are Flash's invalid box") << scriptedMovie(7, {emptyClipBounds})
        << QStringList{"6710886.35", "6710886.35"};
    // The second value is 134217728 twips, one more than the marker: a twentieth of a pixel, from
    // .35 to .4.
    QTest::newRow("Flash 8 gives an empty clip's box in another clip's space a twip further")
        << scriptedMovie(8, {emptyClipBounds}) << QStringList{"6710886.35", "6710886.4"};
    // If valueOf were used, _root would count as 5: isNaN would be false and 5 < "18" true. Both
    // answers show that it is not asked.
    QTest::newRow("a clip is no number, whatever valueOf it is given") << scriptedMovie(6, {R"(
        push "_root"; getvariable; push "valueOf"; function () { push 5; return }; setmember
        push "_root"; getvariable; push 1, "isNaN"; callfunction; trace
        push "_root"; getvariable; push "18"; less2; typeof; trace
        stop)"})
        << QStringList{"true", "undefined"};
    // Tests the two names in capitals, once as a variable and once as a member of a clip.
    QTest::newRow("_root and _parent are names of any case before SWF 7 only") << scriptedMovie(6, {R"(
        push "_ROOT"; getvariable; typeof; trace; push "box"; getvariable; push "_PARENT"; getmember; typeof; trace
        stop)"})
        << QStringList{"movieclip", "movieclip"};
    // The same name in capitals under SWF 7, beside the small one, which shows that the root
    // itself is still there.
    QTest::newRow("from SWF 7 _ROOT is no clip") << scriptedMovie(7, {R"(
        push "_ROOT"; getvariable; typeof; trace; push "_root"; getvariable; typeof; trace; stop)"})
        << QStringList{"undefined", "movieclip"};
    // The root has no name of its own at first, so this checks that _name is stored for it like
    // for any clip.
    QTest::newRow("the root keeps the name a script gives it") << scriptedMovie(6, {R"(
        push "_root"; getvariable; push "_name", "main"; setmember
        push "_root"; getvariable; push "_name"; getmember; trace; stop)"})
        << QStringList{"main"};
    // SWF 5, one version before the method appears: the member reads as undefined.
    QTest::newRow("getDepth is a clip's from SWF 6") << scriptedMovie(5, {R"(
        push "box"; getvariable; push "getDepth"; getmember; typeof; trace; stop)"})
        << QStringList{"undefined"};
    // The script carries on after the failed call, which simply returns undefined.
    QTest::newRow("a missing export attaches nothing") << scriptedMovie(7, {R"(
        push 5, "copy", "nothing", 3; push "_root"; getvariable; push "attachMovie"; callmethod; typeof; trace
        stop)"})
        << QStringList{"undefined"};
    // The limits and one step beyond each: -16384 and 2130690044 make a clip, -16385 and
    // 2130690045 return undefined. The leading 0 in the first and third call is the argument count
    // for getDepth(), waiting below the arguments of createEmptyMovieClip.
    QTest::newRow("clips made at the depths scripts may use, and none beyond") << scriptedMovie(7, {R"(
        push 0, -16384, "low"; push 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod
        push "getDepth"; callmethod; trace
        push -16385, "below"; push 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod; typeof; trace
        push 0, 2130690044, "high"; push 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod
        push "getDepth"; callmethod; trace
        push 2130690045, "above"; push 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod; typeof; trace
        stop)"})
        << QStringList{"-16384", "undefined", "2130690044", "undefined"};
    // The action's 16389 less 16384 is the 5 that getDepth() reports, while the method's 7 is
    // already counted the way scripts see it.
    QTest::newRow("CloneSprite counts depths from the lowest, the method from 0") << scriptedMovie(7, {R"(
        push "box", "fromAction", 16389; clonesprite
        push 0, "fromAction"; getvariable; push "getDepth"; callmethod; trace
        push 7, "fromMethod"; push 2; push "box"; getvariable; push "duplicateMovieClip"; callmethod; pop
        push 0, "fromMethod"; getvariable; push "getDepth"; callmethod; trace
        stop)"})
        << QStringList{"5", "7"};
    // Fixed answers about the host, which Ruffle's wrapper or settings might give differently.
    QTest::newRow("system capabilities") << scriptedMovie(7, {R"(
        push "System"; getvariable; push "capabilities"; getmember; push "hasAudio"; getmember; trace
        push "Stage"; getvariable; push "scaleMode"; getmember; trace
        stop)"})
        << QStringList{"true", "showAll"};
    // The movie counts as one opened from its own folder, and no assistive program is reported as
    // listening.
    QTest::newRow("the sandbox of a movie from its folder, no screen reader") << scriptedMovie(7, {R"(
        push "System"; getvariable; push "security"; getmember; push "sandboxType"; getmember; trace
        push 0, "Accessibility"; getvariable; push "isActive"; callmethod; trace
        stop)"})
        << QStringList{"localWithFile", "false"};
    // allowDomain() is false without an argument and true with one. The third line compares two
    // ways to the version text, so the test does not depend on what the text says.
    QTest::newRow("allowDomain, $version and the settings a desktop player kept") << scriptedMovie(6, {R"(
        push 0, "System"; getvariable; push "security"; getmember; push "allowDomain"; callmethod; trace
        push "a.b", 1, "System"; getvariable; push "security"; getmember; push "allowDomain"; callmethod; trace
        push "$version"; getvariable; push "System"; getvariable; push "capabilities"; getmember
        push "version"; getmember; strictequals; trace
        push "System"; getvariable; push "exactSettings"; getmember; trace
        push "System"; getvariable; push "capabilities"; getmember; push "pixelAspectRatio"; getmember; typeof; trace
        stop)"})
        << QStringList{"false", "true", "true", "true", "number"};
    // SWF 5, where the property must read as undefined instead of the true seen in the row above.
    QTest::newRow("SWF 5 movies do not see exactSettings") << scriptedMovie(5, {R"(
        push "System"; getvariable; push "exactSettings"; getmember; typeof; trace
        stop)"})
        << QStringList{"undefined"};
    // The second getLocal("prefs") must hand out the same data, so x reads 1 through it. clear()
    // empties the object that register 1 still holds. The last name has a space in it, which is
    // not allowed, and gives null.
    QTest::newRow("a local shared object lasts the play and writes nothing") << scriptedMovie(8, {R"(
        push "prefs", 1, "SharedObject"; getvariable; push "getLocal"; callmethod; store 1; pop
        push r:1; push "data"; getmember; push "x", 1; setmember
        push "prefs", 1, "SharedObject"; getvariable; push "getLocal"; callmethod; push "data"; getmember
        push "x"; getmember; trace
        push 0, r:1; push "getSize"; callmethod; trace
        push 0, r:1; push "flush"; callmethod; trace
        push 0, r:1; push "clear"; callmethod; pop; push r:1; push "data"; getmember; push "x"; getmember; trace
        push "a b", 1, "SharedObject"; getvariable; push "getLocal"; callmethod; trace
        stop)"})
        << QStringList{"1", "12", "true", "undefined", "null"};
    // "&lt;&amp;gt;" becomes "<&gt;" because the text is replaced in one pass: the ampersand just
    // produced does not start a new entity. initarray takes the last value pushed as element 0, so
    // the array is [1, "x"], the order in which the XML lists it.
    QTest::newRow("ExternalInterface with no container around the player") << scriptedMovie(8, {R"(
        push "flash"; getvariable; push "external"; getmember; push "ExternalInterface"; getmember; store 1; pop
        push r:1; push "available"; getmember; trace
        push "f", 1, r:1; push "call"; callmethod; trace
        push "<a&'b'>", 1, r:1; push "_escapeXML"; callmethod; trace
        push "&lt;&amp;gt;", 1, r:1; push "_unescapeXML"; callmethod; trace
        push "x", 1, 2; initarray; push 1, r:1; push "_toXML"; callmethod; trace
        push "a", "b\"", 1; initobject; push 1, r:1; push "_toJS"; callmethod; trace
        stop)"})
        << QStringList{"false", "null", "&lt;a&amp;&apos;b&apos;&gt;", "<&gt;",
                       "<array><property id=\"0\"><number>1</number></property>"
                       "<property id=\"1\"><string>x</string></property></array>",
                       "({a:\"b\\\"\"})"};
    // The version decides whether the name exists at all, not merely whether its classes work.
    QTest::newRow("only SWF 8 movies see the flash package") << scriptedMovie(7, {R"(
        push "flash"; getvariable; typeof; trace
        stop)"})
        << QStringList{"undefined"};
    // The call is createTextField("t", 5, 10, 20, 100, 30): name, depth, x, y, width, height. Some
    // settings read back differently from how they were written: autoSize true becomes "left" and
    // maxChars 0 becomes null, meaning no limit.
    QTest::newRow("a text field made and removed by script") << scriptedMovie(8, {R"(
        push 30, 100, 20, 10, 5, "t", 6; push "_root"; getvariable; push "createTextField"; callmethod; typeof; trace
        push "t"; getvariable; store 1; pop
        push r:1; push "_x"; getmember; trace; push r:1; push "_width"; getmember; trace
        push r:1; push "type"; getmember; trace; push r:1; push "variable"; getmember; trace
        push r:1; push "text", "hello"; setmember; push r:1; push "length"; getmember; trace
        push r:1; push "autoSize", true; setmember; push r:1; push "autoSize"; getmember; trace
        push r:1; push "maxChars", 0; setmember; push r:1; push "maxChars"; getmember; trace
        push 0, r:1; push "getTextFormat"; callmethod; push "size"; getmember; trace
        push 0, r:1; push "removeTextField"; callmethod; pop; push "t"; getvariable; typeof; trace
        stop)"})
        << QStringList{"object", "10", "100", "dynamic", "null", "5", "left", "null", "12", "undefined"};
    // setTextFormat(1, 2, bold) touches the "b" of "ab" only. Asked about [0, 1) the answer is
    // false, about [1, 2) true, and about the whole text null, because the two letters differ. The
    // format for new text stays as it was, so getNewTextFormat still says false.
    QTest::newRow("a format on part of a field's text") << scriptedMovie(8, {R"(
        push 30, 100, 20, 10, 5, "t", 6; push "_root"; getvariable; push "createTextField"; callmethod; store 1; pop
        push r:1; push "html", true; setmember; push r:1; push "text", "ab"; setmember
        push 0, "TextFormat"; newobject; store 2; pop; push r:2; push "bold", true; setmember
        push r:2, 2, 1, 3, r:1; push "setTextFormat"; callmethod; pop
        push 1, 0, 2, r:1; push "getTextFormat"; callmethod; push "bold"; getmember; trace
        push 2, 1, 2, r:1; push "getTextFormat"; callmethod; push "bold"; getmember; trace
        push 0, r:1; push "getTextFormat"; callmethod; push "bold"; getmember; trace
        push 0, r:1; push "getNewTextFormat"; callmethod; push "bold"; getmember; trace
        push r:1; push "htmlText"; getmember; trace
        push r:1; push "text", ""; setmember; push r:1; push "textHeight"; getmember; trace
        stop)"})
        << QStringList{"false", "true", "null", "false",
                       R"(<P ALIGN="LEFT"><FONT FACE="Times New Roman" SIZE="12" COLOR="#000000" LETTERSPACING="0" )"
                       R"(KERNING="0">a<B>b</B></FONT></P>)",
                       "0"};
    // An object made with new TextField() is not on the stage: its text reads undefined even after
    // being set, although the methods are there. gridFitType takes any value like an ordinary
    // property. The last line checks that getTextExtent returns an object without a prototype.
    QTest::newRow("TextField's prototype lists its settings, which plain objects cannot use")
        << scriptedMovie(7, {R"(
        push 0, "TextField"; newobject; store 1; pop
        push r:1; push "text", "x"; setmember; push r:1; push "text"; getmember; trace
        push r:1; push "replaceText"; getmember; typeof; trace
        push r:1; push "gridFitType", "x"; setmember; push r:1; push "gridFitType"; getmember; trace
        push "TextField"; getvariable; push "prototype"; getmember; push "getDepth"; getmember; typeof; trace
        push 0, "TextFormat"; newobject; store 2; pop
        push "a", 1, r:2; push "getTextExtent"; callmethod; push "__proto__"; getmember; typeof; trace
        stop)"})
        << QStringList{"undefined", "function", "x", "function", "undefined"};
    // After toString is changed the field still shows the old text within the same script. It is
    // read again for the next frame, so "changed" comes from the script of frame 2.
    QTest::newRow("a field bound to an object shows its text anew once a frame") << scriptedMovie(8, {R"(
        push 30, 100, 20, 10, 5, "t", 6; push "_root"; getvariable; push "createTextField"; callmethod; store 1; pop
        push r:1; push "variable", "v"; setmember
        push "v"; push 0, "Object"; newobject; setvariable
        push r:1; push "text"; getmember; trace
        push "v"; getvariable; push "toString"; function () { push "changed"; return }; setmember
        push r:1; push "text"; getmember; trace)", R"(
        push "t"; getvariable; push "text"; getmember; trace; stop)"})
        << QStringList{"[object Object]", "[object Object]", "changed"};
    // The first text goes in at position 0, and the insertion point moves behind it. The second
    // therefore lands after the bar, giving "|<abcd" and not "<|abcd".
    QTest::newRow("replaceSel on a field out of focus inserts at its start") << scriptedMovie(8, {R"(
        push 30, 100, 20, 10, 5, "t", 6; push "_root"; getvariable; push "createTextField"; callmethod; store 1; pop
        push r:1; push "text", "abcd"; setmember
        push "|", 1, r:1; push "replaceSel"; callmethod; pop; push r:1; push "text"; getmember; trace
        push "<", 1, r:1; push "replaceSel"; callmethod; pop; push r:1; push "text"; getmember; trace
        stop)"})
        << QStringList{"|abcd", "|<abcd"};
    // Only the returned value differs by version: the field is made, so "t" is an object
    // afterwards.
    QTest::newRow("createTextField returns nothing before SWF 8") << scriptedMovie(7, {R"(
        push 30, 100, 20, 10, 5, "t", 6; push "_root"; getvariable; push "createTextField"; callmethod; typeof; trace
        push "t"; getvariable; typeof; trace
        stop)"})
        << QStringList{"undefined", "object"};
    // A target of 4 is kept though it is no clip, and the getters return undefined. An aa of 12800
    // per cent is 12800 × 256 / 100 = 32768, one more than a signed 16-bit number holds, so it
    // wraps to -32768 and _alpha reads -12800.
    QTest::newRow("Color keeps its target and wraps what does not fit 16 bits") << scriptedMovie(7, {R"(
        push 4, 1, "Color"; newobject; store 1; pop
        push r:1; push "target"; getmember; trace
        push 0, r:1; push "getRGB"; callmethod; typeof; trace
        push 0, r:1; push "getTransform"; callmethod; typeof; trace
        push "box", 1, "Color"; newobject; store 2; pop
        push "aa", 12800, 1; initobject; push 1, r:2; push "setTransform"; callmethod; pop
        push "box"; getvariable; push "_alpha"; getmember; trace
        stop)"})
        << QStringList{"4", "undefined", "undefined", "-12800"};
    // enumerate leaves a null under the names. The loop keeps each value in register 0, compares
    // it with null and ends there. Only "box" is listed: the shape inside it belongs to another
    // clip.
    QTest::newRow("for..in over a clip lists its named children") << scriptedMovie(7, {R"(
        push "_root"; enumerate
        next: store 0; push null; equals2; if done; push r:0; trace; jump next
        done: stop)"})
        << QStringList{"box"};
    // A clip takes the focus only with focusEnabled or a button's handler, as in Flash.
    QTest::newRow("setFocus answers false once a clip has the focus") << scriptedMovie(7, {R"(
        push "box"; getvariable; push "focusEnabled", true; setmember
        push 0, "Selection"; getvariable; push "setFocus"; callmethod; trace
        push "box", 1, "Selection"; getvariable; push "setFocus"; callmethod; trace
        push 0, "Selection"; getvariable; push "getFocus"; callmethod; trace
        push null, 1, "Selection"; getvariable; push "setFocus"; callmethod; trace
        stop)"})
        << QStringList{"false", "false", "_level0.box", "true"};
    // The arguments are stacked last first, so the handler gets a = 3 and b = 2 and prints 5. The
    // name of the event is used up by the call and not passed on.
    QTest::newRow("broadcastMessage calls each listener with the arguments after the name") << scriptedMovie(7, {R"(
        push "listener", 0; initobject; setvariable
        push "listener"; getvariable; push "onPing"; function (a, b) {
            push "a"; getvariable; push "b"; getvariable; add2; trace
        }; setmember
        push "listener"; getvariable; push 1; push "Mouse"; getvariable; push "addListener"; callmethod; pop
        push 2, 3, "onPing", 3; push "Mouse"; getvariable; push "broadcastMessage"; callmethod; typeof; trace
        stop)"})
        << QStringList{"5", "undefined"};
    // The number 7 reads back as the name "difference". The unknown "sepia" changes nothing, so
    // the same name is read once more, and 1 leads back to "normal".
    QTest::newRow("blend modes by name and by number, others ignored") << scriptedMovie(8, {R"(
        push "box"; getvariable; push "blendMode"; getmember; trace
        push "box"; getvariable; push "blendMode", "multiply"; setmember
        push "box"; getvariable; push "blendMode"; getmember; trace
        push "box"; getvariable; push "blendMode", 7; setmember
        push "box"; getvariable; push "blendMode"; getmember; trace
        push "box"; getvariable; push "blendMode", "sepia"; setmember
        push "box"; getvariable; push "blendMode"; getmember; trace
        push "box"; getvariable; push "blendMode", 1; setmember
        push "box"; getvariable; push "blendMode"; getmember; trace
        stop)"})
        << QStringList{"normal", "multiply", "difference", "difference", "normal"};
    // 16711680 is 0xFF0000, the default glow colour. The blur is made with 99, 300 and 20: the 300
    // is cut to 255 and the quality of 20 to 15.
    QTest::newRow("filters take Flash's defaults and clamp what they are made with") << scriptedMovie(8, {R"(
        push 0; push "flash"; getvariable; push "filters"; getmember; push "GlowFilter"; newmethod; store 1; pop
        push r:1, "color"; getmember; trace
        push r:1, "blurX"; getmember; trace
        push r:1, "strength"; getmember; trace
        push 20, 300, 99, 3; push "flash"; getvariable; push "filters"; getmember; push "BlurFilter"; newmethod; store 2; pop
        push r:2, "blurY"; getmember; trace
        push r:2, "quality"; getmember; trace
        stop)"})
        << QStringList{"16711680", "6", "2", "255", "15"};
    // Two columns by two rows need four numbers, and the array gives one: the other three are
    // filled with 0.
    QTest::newRow("a convolution's kernel has its columns times its rows") << scriptedMovie(8, {R"(
        push 1, 1; initarray; push 2, 2, 3; push "flash"; getvariable; push "filters"; getmember
        push "ConvolutionFilter"; newmethod; store 1; pop
        push r:1, "matrix"; getmember; trace
        push r:1, "divisor"; getmember; trace
        push r:1, "preserveAlpha"; getmember; trace
        stop)"})
        << QStringList{"1,0,0,0", "1", "true"};
    // 16777215 is 0xFFFFFF. "outer" comes back from the clip as it was set, while the unknown
    // "sideways" is read back as "full".
    QTest::newRow("a bevel's type is inner, outer or full") << scriptedMovie(8, {R"(
        push 0; push "flash"; getvariable; push "filters"; getmember; push "BevelFilter"; newmethod; store 1; pop
        push r:1, "type"; getmember; trace
        push r:1, "highlightColor"; getmember; trace
        push r:1, "type", "outer"; setmember
        push "box"; getvariable; push "filters"; push r:1, 1; initarray; setmember
        push "box"; getvariable; push "filters"; getmember; push 0; getmember; push "type"; getmember; trace
        push r:1, "type", "sideways"; setmember
        push "box"; getvariable; push "filters"; push r:1, 1; initarray; setmember
        push "box"; getvariable; push "filters"; getmember; push 0; getmember; push "type"; getmember; trace
        stop)"})
        << QStringList{"inner", "16777215", "outer", "full"};
    // The text in the list is dropped, so the length is 1. Changing the original to 1 after the
    // assignment, and the copy read out to 3, leaves the clip's own blurX at 8 both times.
    QTest::newRow("a clip's filters go in and come out as copies") << scriptedMovie(8, {R"(
        push 2, 8, 8, 3; push "flash"; getvariable; push "filters"; getmember; push "BlurFilter"; newmethod; store 1; pop
        push "box"; getvariable; push "filters"; push r:1, "not a filter", 2; initarray; setmember
        push r:1, "blurX", 1; setmember
        push "box"; getvariable; push "filters"; getmember; store 2; push "length"; getmember; trace
        push r:2, 0; getmember; push "blurX"; getmember; trace
        push r:2, 0; getmember; push "blurX", 3; setmember
        push "box"; getvariable; push "filters"; getmember; push 0; getmember; push "blurX"; getmember; trace
        push r:2, 0; getmember; push "clone"; callmethod; push "quality"; getmember; trace
        stop)"})
        << QStringList{"1", "8", "8", "2"};
    // SWF 7: the property is not there, so the type is undefined rather than the "normal" of the
    // row for SWF 8.
    QTest::newRow("no blend mode before Flash 8") << scriptedMovie(7, {R"(
        push "box"; getvariable; push "blendMode"; getmember; typeof; trace
        stop)"})
        << QStringList{"undefined"};
    // clang-format on
}

void tst_Scripts::pathsAndHostAnswers()
{
    QFETCH(QByteArray, movie);
    QFETCH(QStringList, expected);
    // Three frames are enough for the rows here, including the one that traces from its second
    // frame. The scripts end in stop, so no line is repeated by looping.
    QCOMPARE(nativeTrace(movie, 3), expected);
}

void tst_Scripts::timelinesRunInFlashsOrder_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("expected");

    // Run inside a sprite, it prints the name of that very clip, so the lists show which clip ran
    // and when.
    const QString name = QStringLiteral(R"(push "_name"; getvariable; trace)");
    // The stop keeps a sprite with several frames from looping and printing its name again.
    const QString nameAndStop = name + QStringLiteral("; stop");
    // clang-format off
    QTest::newRow("a frame's script before a placement runs before the new sprite's first frame")
        << taggedMovie({{R"(push "root"; trace; stop)", "@clip 1"}}, {nameAndStop}) << 2
        << QStringList{"root", "clip"};
    // The mirror image of the row before: the same two tags in the other order give the other
    // order of lines.
    QTest::newRow("a placement before a frame's script runs the new sprite's first frame first")
        << taggedMovie({{"@clip 1", R"(push "root"; trace; stop)"}}, {nameAndStop}) << 2
        << QStringList{"clip", "root"};
    // The sprites' first frame has no script, so both names are traced in their second frame,
    // together with the root's. "second" was made last and goes first, and the root's own script
    // comes after both.
    QTest::newRow("the sprite made last plays first, whatever its depth")
        << taggedMovie({{"@first 1", "@second 2"}, {R"(push "root"; trace; stop)"}}, {"", nameAndStop}) << 3
        << QStringList{"second", "first", "root"};
    // The counter moves for clips without a name only: "named" takes no number, so the third clip
    // is instance2 and not instance3.
    QTest::newRow("unnamed clips are named in the order placed")
        << taggedMovie({{"@ 1", "@named 2", "@ 3", R"(push "root"; trace; stop)"}}, {nameAndStop}) << 2
        << QStringList{"instance1", "named", "instance2", "root"};
    // "load" is the handler that follows the damaged one. If the reader lost its place there, the
    // line would be missing.
    QTest::newRow("a key press handler with no room for its key code leaves the clip's other handlers")
        << taggedMovie({{"@clip 1 keyless", R"(push "root"; trace; stop)"}}, {nameAndStop}) << 2
        << QStringList{"load", "clip", "root"};
    // The label count is far larger than the data behind it, so a reader that trusted it would run
    // out of data or memory. "played" shows that the frame was reached.
    QTest::newRow("scene and label data, whatever its counts, leaves an ActionScript 2 timeline as it is")
        << hostileSceneDataMovie() << 1 << QStringList{"played"};
    // All three events come before the clip's own script: the first two while the placement is
    // handled, load after them. The root's script stands behind the placement and runs last.
    QTest::newRow("initialize and construct run as the clip is placed, load before its first frame")
        << taggedMovie({{"@clip 1 events", R"(push "root"; trace; stop)"}}, {nameAndStop}) << 2
        << QStringList{"initialize", "construct", "load", "clip", "root"};
    // The SWF 7 counterpart of the SWF 8 row in the other table, where the second value is a twip
    // larger, 6710886.4.
    QTest::newRow("the bounds of nothing are Flash's marker, from any clip while no SWF 8 code asked")
        << taggedMovie({{R"(push 1, "e", 2; push "_root"; getvariable; push "createEmptyMovieClip"; callmethod
                            store 1; pop; push 0, r:1; push "getBounds"; callmethod; push "xMin"; getmember; trace
                            push "_root"; getvariable; push 1, r:1; push "getBounds"; callmethod; push "yMax"
                            getmember; trace; stop)"}}, {""}) << 2
        << QStringList{"6710886.35", "6710886.35"};
    // gotoframe 0 returns to the first frame. "low" stands at -16383, which is the timeline's
    // depth 1, so the rewind clears it. "high" at 5 is above the timeline's range and stays.
    QTest::newRow("a rewind takes the clips scripts made at the timeline's depths, not those above")
        << taggedMovie({{}, {R"(push -16383, "low"; push 2; push "_root"; getvariable; push "createEmptyMovieClip"
                                callmethod; pop; push 5, "high"; push 2; push "_root"; getvariable
                                push "createEmptyMovieClip"; callmethod; pop)"},
                        {R"(gotoframe 0; push "low"; getvariable; typeof; trace; push "high"; getvariable; typeof
                            trace; stop)"}}, {""}) << 3
        << QStringList{"undefined", "movieclip"};
    // After the swap b stands at depth 1 and a at depth 2. Frame 1 fills depth 1 alone, so the
    // rewind keeps b there although a was placed first, and removes a.
    QTest::newRow("a rewind keeps the sprite standing at a depth the frame fills, whichever it was")
        << taggedMovie({{"@a 1"}, {"@b 2", R"(push "a"; getvariable; push 1; push "b"; getvariable
                                              push "swapDepths"; callmethod; pop)"},
                        {R"(gotoframe 0; push "a"; getvariable; typeof; trace; push "b"; getvariable; typeof; trace
                            stop)"}}, {nameAndStop}) << 3
        << QStringList{"a", "b", "undefined", "movieclip"};
    // Depth 1 holds c with a ratio of 65535, while frame 1 places a sprite there without one. They
    // do not count as the same placement, so c goes and a new clip is made, whose script prints
    // the second "a".
    QTest::newRow("a rewind makes a sprite anew where the frame's ratio differs")
        << taggedMovie({{"@a 1"}, {"-1", "@c 1 ratio=65535"},
                        {R"(gotoframe 0; push "c"; getvariable; typeof; trace; stop)"}}, {nameAndStop}) << 3
        << QStringList{"a", "c", "undefined", "a"};
    // A shape has no object of its own for scripts, so its name leads to the clip around it, the
    // root.
    QTest::newRow("a named shape stands for the clip it is in")
        << taggedMovie({{"@box 3 shape", R"(push "box"; getvariable; targetpath; trace; stop)"}}, {""}) << 1
        << QStringList{"_level0"};
    // The second frame's tags carry new names along with the move. The old names still resolve and
    // the new ones do not, for the sprite as well as for the shape.
    QTest::newRow("a move keeps the name of what it moves")
        << taggedMovie({{"@a 1", "@box 3 shape"}, {"@b 1 move", "@other 3 move"},
                        {R"(push "a"; getvariable; typeof; trace; push "b"; getvariable; typeof; trace
                            push "box"; getvariable; targetpath; trace; push "other"; getvariable; typeof; trace
                            stop)"}}, {nameAndStop}) << 3
        << QStringList{"a", "movieclip", "undefined", "_level0", "undefined"};
    // Once a script has swapped a and b, the later tags for x=30 and x=40 are ignored and both
    // stay at 0. Without that rule the timeline would pull back clips the script has taken over.
    QTest::newRow("the timeline no longer moves either clip a swap of depths moved")
        << taggedMovie({{"@a 1", "@b 2", R"(push "b"; getvariable; push 1; push "a"; getvariable; push "swapDepths"
                                            callmethod; pop)"},
                        {"@ 1 move x=30", "@ 2 move x=40", R"(push "a"; getvariable; push "_x"; getmember; trace
                                                              push "b"; getvariable; push "_x"; getmember; trace
                                                              stop)"}}, {nameAndStop}) << 2
        << QStringList{"a", "b", "0", "0"};
    // Frame 1 jumps straight to frame 3, counting from 0. The clip is made by the jump itself, and
    // its first frame still waits until the script of the frame it belongs to has run.
    QTest::newRow("a goto into a frame runs its script before the sprites it places")
        << taggedMovie({{"gotoframe 2"}, {}, {R"(push "root 3"; trace; stop)", "@clip 1"}}, {nameAndStop})
        << 3 << QStringList{"root 3", "clip"};
    // The removal stands between two scripts, and "unload" is printed between their lines. By the
    // next frame the name no longer resolves.
    QTest::newRow("a clip the timeline removes unloads where the removal stands, then is gone")
        << taggedMovie({{"@clip 1 events"}, {R"(push "before"; trace)", "-1", R"(push "after"; trace)"},
                        {R"(push "clip"; getvariable; typeof; trace; stop)"}}, {nameAndStop}) << 3
        << QStringList{"initialize", "construct", "load", "clip", "before", "unload", "after", "undefined"};
    // The clip stood at -16383. While its onUnload runs it reports -16386, lower than -16384, the
    // lowest depth scripts may use, so it is out of the way of new clips. Its _parent still
    // answers.
    QTest::newRow("an unloading clip waits below every depth, under its parent")
        << taggedMovie({{"@clip 1", R"(push "clip"; getvariable; push "onUnload"; function () {
                                          push 0; push "this"; getvariable; push "getDepth"; callmethod; trace
                                          push "this"; getvariable; push "_parent"; getmember; push ""; add2; trace
                                      }; setmember)"}, {"-1", "stop"}}, {nameAndStop}) << 2
        << QStringList{"clip", "-16386", "_level0"};
    // clang-format on
}

void tst_Scripts::timelinesRunInFlashsOrder()
{
    QFETCH(QByteArray, movie);
    QFETCH(int, frames);
    QFETCH(QStringList, expected);
    // The number of frames differs by row, since some need a later frame to show the effect.
    QCOMPARE(nativeTrace(movie, frames), expected);
}

// Each movie has an empty second frame, so play would go on if its script had not been stopped.
// The status is kept as an int, which spares the enum a metatype declaration.
void tst_Scripts::badCodeStopsTheMovieCleanly_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("status");

    // clang-format off
    QTest::newRow("a loop that never ends") << scriptedMovie(6, {"loop: jump loop", ""})
        << int(avm1::Status::TooSlow);
    // Frame 1 succeeds here: it merely sets the handler. The endless loop starts when the handler
    // is first called, so the halt has to work outside frame scripts too.
    QTest::newRow("an onEnterFrame that never ends") << scriptedMovie(7, {R"(
        push "_root"; getvariable; push "onEnterFrame"; function () { again: jump again }; setmember)", ""})
        << int(avm1::Status::TooSlow);
    // Raw bytes are used because the assembler would write a complete action. Here the code ends
    // before its last value does.
    QTest::newRow("truncated actions") << scriptedMovie(6, {"push \"a\"; trace; bytes 96 03 00 00 61 62", ""})
        << int(avm1::Status::MalformedCode);
    // Written as raw bytes since the assembler's own jumps go to labels inside the source.
    QTest::newRow("a jump out of the code") << scriptedMovie(6, {"bytes 99 02 00 ff 7f", ""})
        << int(avm1::Status::MalformedCode);
    // This loop also never ends, but each turn leaves a value behind. The expected status shows
    // that the limit on the stack is reached before the one on time.
    QTest::newRow("a stack that grows without end") << scriptedMovie(6, {"more: push 1; jump more", ""})
        << int(avm1::Status::StackOverflow);
    // Endless calls are reported with the same status as a stack grown too large, and they must
    // not use up the native stack first.
    QTest::newRow("recursion without end") << scriptedMovie(7, {R"(
        function f() { push 0, "f"; callfunction; return }; push 0, "f"; callfunction; pop)", ""})
        << int(avm1::Status::StackOverflow);
    // clang-format on
}

void tst_Scripts::badCodeStopsTheMovieCleanly()
{
    QFETCH(QByteArray, movie);
    QFETCH(int, status);
    const auto loaded = load(movie);
    QVERIFY(loaded);
    playback::Player player(loaded);
    // More frames than any row needs to reach its bad code: frame 1 for most, a later one for the
    // handler.
    for (int frame = 0; frame < 5; ++frame)
        player.advance();
    QVERIFY(player.scriptHalted());
    const std::optional<playback::EngineFailure> failure = player.failure();
    QVERIFY(failure);
    QCOMPARE(failure->kind, playback::EngineFailure::Kind::ScriptHalted);
    QCOMPARE(int(failure->script), status);
    // Once halted, further calls of advance() must leave the count of frames where it is, so the
    // movie stays still instead of playing on without scripts.
    const int stoppedAt = player.framesShown();
    player.advance();
    QCOMPARE(player.framesShown(), stoppedAt);
    // The last picture can still be drawn, so the user is left with an image and not with an empty
    // stage.
    QVERIFY(!picture(player).isNull());
}

void tst_Scripts::seekingReplaysTheScripts()
{
    // The box moves 5 pixels a frame by script: seeking anywhere equals playing there.
    const QByteArray movie = scriptedMovie(7, {R"(
        push "box"; getvariable; push "onEnterFrame"; function () {
            push "this"; getvariable; push "_x"; push "this"; getvariable; push "_x"; getmember; push 5; add2;
            setmember
        }; setmember)",
                                               "", "", "", "", "", "", ""});
    const auto loaded = load(movie);
    playback::Player played(loaded);
    // frames.at(0) is frame 1, drawn before any advance(). That is why the comparison below uses
    // frame - 1.
    QList<QImage> frames{picture(played)};
    for (int frame = 2; frame <= 8; ++frame) {
        played.advance();
        frames << picture(played);
    }
    // Guards against an empty proof: if the script did not move the box, all pictures would be
    // equal and the seeks below would pass without testing anything.
    QVERIFY(frames.at(3) != frames.at(0));
    playback::Player seeking(loaded);
    // The order mixes directions: forward to 5, back to 2, on to 8, back to 4. Going back cannot
    // undo a script, so the position has to come from playing again, and any movement left over
    // from earlier would show as a shift of 5 pixels or more.
    for (int frame : {5, 2, 8, 4}) {
        seeking.gotoFrame(frame);
        QCOMPARE(picture(seeking), frames.at(frame - 1));
    }
}

namespace {

// A 20 × 20 button at (30, 20): red up, green over, blue down; pressing and releasing trace.
QByteArray movieWithButton()
{
    swf::MovieWriter movie(6, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.setBackgroundColor(rgba(Qt::white));
    movie.defineShape(rectangle(1, Qt::red));
    movie.defineShape(rectangle(2, Qt::green));
    movie.defineShape(rectangle(3, Qt::blue));
    swf::ByteWriter button;
    button.u16(20).u8(0); // id, not a menu
    const QByteArray press = code(R"(push "press"; trace)", 6);
    const QByteArray release = code(R"(push "release"; trace; push "clicks"; push "clicks"; getvariable; increment;
                                       setvariable)",
                                    6);
    // One record for each state: its flag, the character, the depth, a matrix and a colour
    // transform. The state doubles as the depth. The last, 0x8, is the area that feels the mouse
    // and is not drawn; it reuses shape 1.
    const QByteArray records = [] {
        swf::ByteWriter out;
        const std::pair<quint8, quint16> states[] = {{0x1, 1}, {0x2, 2}, {0x4, 3}, {0x8, 1}};
        for (const auto &[state, character] : states) {
            out.u8(state).u16(character).u16(quint16(state)).matrix({});
            out.colorTransform({}, true);
        }
        out.u8(0);
        return out.data();
    }();
    // The offset runs from this field itself to the actions, so it counts the field's own 2 bytes
    // as well as the records.
    button.u16(quint16(records.size() + 2)).bytes(records);
    // The first handler gives the distance to the next: its code plus 2 bytes for this size and 2
    // for the condition. In the handler after it a size of 0 marks the last one.
    button.u16(quint16(press.size() + 4)).u16(0x0004).bytes(press);
    button.u16(0).u16(0x0008).bytes(release);
    movie.tag(swf::TagCode::DefineButton2, button.data());
    movie.placeObject(place(1, 20, {30, 20}));
    movie.doAction(code("stop", 6));
    movie.showFrame();
    return movie.movie();
}

// A DefineButton (the first kind, without conditions) of the red square at (30, 20) whose actions
// trace "release".
QByteArray movieWithOldButton()
{
    swf::MovieWriter movie(6, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.setBackgroundColor(rgba(Qt::white));
    movie.defineShape(rectangle(1, Qt::red));
    swf::ByteWriter button;
    button.u16(20);
    // 0x0F is the sum of the four states, so one record serves them all. Records in this older tag
    // have no colour transform.
    button.u8(0x0F).u16(1).u16(1).matrix({}); // every state, including the hit area
    button.u8(0);
    // The actions follow the closing zero directly, with neither a size nor a condition. When they
    // run is therefore fixed by the player.
    button.bytes(code(R"(push "release"; trace)", 6));
    movie.tag(swf::TagCode::DefineButton, button.data());
    movie.placeObject(place(1, 20, {30, 20}));
    movie.doAction(code("stop", 6));
    movie.showFrame();
    return movie.movie();
}

// The player takes the mouse in twips: (40, 30) in pixels becomes (800, 600).
QPointF stagePoint(QPointF pixels) { return pixels * 20; }

} // namespace

void tst_Scripts::buttonsAnswerTheMouse()
{
    const auto loaded = load(movieWithButton());
    QVERIFY(loaded);
    playback::Player player(loaded);
    QStringList lines;
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    // (40, 30) is the middle of the button, which covers 30 to 50 across and 20 to 40 down.
    const auto colourAtButton = [&player] { return picture(player).pixelColor(40, 30); };
    QCOMPARE(colourAtButton(), QColor(Qt::red));
    QVERIFY(!player.wantsHandCursor());

    player.mouseMove(stagePoint({40, 30}));
    QCOMPARE(colourAtButton(), QColor(Qt::green));
    QVERIFY(player.wantsHandCursor());
    // The press acts where the pointer last was, so mouseMove() has to come first.
    player.mousePress();
    QCOMPARE(colourAtButton(), QColor(Qt::blue));
    player.mouseRelease();
    QCOMPARE(colourAtButton(), QColor(Qt::green));
    QCOMPARE(lines, (QStringList{"press", "release"}));

    // Pressed, dragged off and released outside: no release action.
    player.mousePress();
    // With the button held down the pointer leaves for (5, 5). The release there must not count as
    // a click, and the button goes back to its red state.
    player.mouseMove(stagePoint({5, 5}));
    player.mouseRelease();
    QCOMPARE(colourAtButton(), QColor(Qt::red));
    QCOMPARE(lines, (QStringList{"press", "release", "press"}));
    QVERIFY(!player.wantsHandCursor());
}

void tst_Scripts::oldButtonsActOnRelease()
{
    const auto loaded = load(movieWithOldButton());
    QVERIFY(loaded);
    playback::Player player(loaded);
    QStringList lines;
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    player.mouseMove(stagePoint({40, 30}));
    player.mousePress();
    // Nothing on the press: an old button has no conditions, so acting here would run its code too
    // soon or twice.
    QVERIFY(lines.isEmpty());
    player.mouseRelease();
    QCOMPARE(lines, QStringList{"release"});
}

void tst_Scripts::clipHandlersAnswerTheMouseAndKeys()
{
    const QByteArray movie = scriptedMovie(7, {R"(
        push "box"; getvariable; push "onRelease"; function () { push "box released"; trace }; setmember
        push "box"; getvariable; push "onRollOver"; function () { push "over box"; trace }; setmember
        push "listener", 0; initobject; setvariable
        push "listener"; getvariable; push "onKeyDown"; function () {
            push "key "; push 0; push "Key"; getvariable; push "getCode"; callmethod; add2; trace
        }; setmember
        push "listener"; getvariable; push 1; push "Key"; getvariable; push "addListener"; callmethod; pop
        stop)"});
    const auto loaded = load(movie);
    playback::Player player(loaded);
    QStringList lines;
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    // (15, 25) lies inside the box, which covers 10 to 30 and 20 to 40. With handlers set on it
    // the clip behaves like a button.
    player.mouseMove(stagePoint({15, 25}));
    player.mousePress();
    player.mouseRelease();
    // The listener asks Key.getCode(), so the key must be recorded before the listeners are
    // called. The release adds no line, since the listener has no handler for it.
    player.keyPress(37, 0);
    player.keyRelease(37, 0);
    QCOMPARE(lines, (QStringList{"over box", "box released", "key 37"}));
}

void tst_Scripts::theStillPointerFollowsEachFrame_data()
{
    QTest::addColumn<QString>("script");
    // m: the pointer moves over the box; f: a frame; d and u: the middle button down and up.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");
    // The move prints "over" and hides the box. The pointer then rests, and the next frame must
    // notice that nothing is under it any more. The second frame shows that "out" is not repeated.
    QTest::newRow("a clip hidden under it rolls out") << R"(
        push "box"; getvariable; push "onRollOver"; function () {
            push "over"; trace; push "box"; getvariable; push "_visible", false; setmember
        }; setmember
        push "box"; getvariable; push "onRollOut"; function () { push "out"; trace }; setmember
        stop)"
                                                      << "mff" << QStringList{"over", "out"};
    // The box is disabled when the pointer arrives, so the move itself prints nothing. The first
    // frame's handler enables it, and the pointer lying there counts as rolling over once,
    // although it did not move.
    QTest::newRow("a disabled clip it reaches rolls over once enabled") << R"(
        push "box"; getvariable; push "enabled", false; setmember
        push "box"; getvariable; push "onRollOver"; function () { push "over"; trace }; setmember
        push "_root"; getvariable; push "onEnterFrame"; function () {
            push "box"; getvariable; push "enabled", true; setmember
        }; setmember
        stop)"
                                                                        << "mff" << QStringList{"over"};
    // The handler prints one answer a frame: true while the button is down, false after it was let
    // go between two frames.
    QTest::newRow("the middle button is held as key 4") << R"(
        push "_root"; getvariable; push "onEnterFrame"; function () {
            push 4; push 1; push "Key"; getvariable; push "isDown"; callmethod; trace
        }; setmember
        stop)"
                                                        << "dfuf" << QStringList{"true", "false"};
}

void tst_Scripts::theStillPointerFollowsEachFrame()
{
    QFETCH(QString, script);
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    // No restart() here: frame 1 ran in the constructor, which is all the handlers need, and it
    // traces nothing itself.
    playback::Player player(load(scriptedMovie(7, {script})));
    QStringList lines;
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    for (const QChar step : steps) {
        if (step == u'm')
            player.mouseMove(stagePoint({15, 25}));
        else if (step == u'f')
            player.advance();
        else
            player.middleButton(step == u'd');
    }
    QCOMPARE(lines, expected);
}

// enabled set to undefined still counts as enabled; false silences the clip.
void tst_Scripts::aDisabledClipHearsNoMouse()
{
    // The first click prints its line and then disables the clip from within its own handler. The
    // second click, at the same place, must find it silent.
    const QByteArray movie = scriptedMovie(7, {R"(
        push "box"; getvariable; push "enabled", undefined; setmember
        push "box"; getvariable; push "onRelease"; function () {
            push "box released"; trace; push "box"; getvariable; push "enabled", false; setmember
        }; setmember
        stop)"});
    playback::Player player(load(movie));
    QStringList lines;
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    player.mouseMove(stagePoint({15, 25}));
    for (int click = 0; click < 2; ++click) {
        player.mousePress();
        player.mouseRelease();
    }
    QCOMPARE(lines, QStringList{"box released"});
}

void tst_Scripts::getUrlOpensOnlyWebAddresses()
{
    // Five addresses of different kinds. Only the http and https ones may reach the handler; the
    // file, the script and the command to the host are dropped without stopping the script, or the
    // last line would be missing.
    const QByteArray movie = scriptedMovie(6, {R"(
        geturl "https://example.com/ayuda", "_blank"
        geturl "file:///etc/passwd", "_blank"
        geturl "javascript:void 0", ""
        geturl "FSCommand:quit", ""
        geturl "http://example.com/", "_self"
        stop)"});
    const auto loaded = load(movie);
    playback::Player player(loaded);
    QStringList opened;
    player.setUrlHandler([&opened](const QString &url) { opened << url; });
    // Plays the frame again with the handler set, so the addresses are reported during this call.
    player.restart();
    QCOMPARE(opened, (QStringList{"https://example.com/ayuda", "http://example.com/"}));
}

// The first frame runs as the player is made: its addresses go to the handler given after, with
// the next frame, once.
void tst_Scripts::firstFrameAddressesWaitForTheHandler()
{
    const QByteArray movie = scriptedMovie(6, {R"(
        geturl "https://example.com/ayuda", "_blank"
        stop)"});
    playback::Player player(load(movie));
    QStringList opened;
    player.setUrlHandler([&opened](const QString &url) { opened << url; });
    // Setting the handler does not call it. That would run the caller's code in the middle of its
    // own set-up.
    QVERIFY(opened.isEmpty());
    player.advance();
    QCOMPARE(opened, QStringList{"https://example.com/ayuda"});
    // A further frame must not deliver the address again: it is forgotten once handed over.
    player.advance();
    QCOMPARE(opened, QStringList{"https://example.com/ayuda"});
}

namespace {

// Well below the 16-bit limit of 32767, so a tone at full volume is not cut off and halves and
// quarters of it can be told apart.
constexpr int toneAmplitude = 16000;
// Long enough to be heard in frames after the one that starts it, which is what the rows that stop
// the tone depend on.
constexpr int toneFrames = 4;

// A 15 fps movie with a four-frame tone exported as "beep", a button at (30, 20) that plays it when
// pressed, and a frame script on each of its first frames; it stops on the last frame.
QByteArray movieWithSounds(const QStringList &frames)
{
    // The header keeps the frame rate in 256ths of a frame: 15 frames a second are stored as 3840.
    swf::MovieWriter movie(8, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20}, soundFrameRate * 256);
    movie.defineShape(rectangle(1, Qt::red));
    defineSound(movie, 5, toneSamples(0, toneFrames * samplesPerFrame, 1000, toneAmplitude));
    swf::ByteWriter exports;
    exports.u16(1).u16(5).string(QStringLiteral("beep"));
    movie.tag(swf::TagCode::ExportAssets, exports.data());
    swf::ByteWriter button;
    // The offset of 0 says that no actions follow, so the sound is the only thing this button can
    // do.
    button.u16(20).u8(0).u16(0); // id, not a menu, no actions
    button.u8(0xf).u16(1).u16(1).matrix({});
    button.colorTransform({}, true);
    button.u8(0);
    movie.tag(swf::TagCode::DefineButton2, button.data());
    swf::ByteWriter sounds;
    // After the button's id come four sound ids, one for each change of state. The zeros stand for
    // no sound and carry no settings; the third is sound 5, followed by its settings.
    sounds.u16(20).u16(0).u16(0).u16(5).u8(0).u16(0); // a sound on the press only
    movie.tag(swf::TagCode::DefineButtonSound, sounds.data());
    movie.placeObject(place(1, 20, {30, 20}));
    for (int frame = 0; frame < frames.size(); ++frame) {
        // Keeps the last frame from looping back to frame 1, whose script would start the tone
        // again and spoil the silence some rows expect. With a single frame the stop goes into
        // that one.
        const QString script =
            frame + 1 == frames.size() ? frames.at(frame) + QStringLiteral("; stop") : frames.at(frame);
        if (!script.isEmpty())
            movie.doAction(code(script, 8));
        movie.showFrame();
    }
    return movie.movie();
}

// The loudest sample of each frame's sound.
QList<int> loudestByFrame(const std::vector<qint16> &sound, int frames)
{
    QList<int> loudest;
    for (int frame = 0; frame < frames; ++frame) {
        int peak = 0;
        // Left and right samples alternate, hence the factor 2: frame 1 starts at index
        // samplesPerFrame * 2.
        for (int i = frame * samplesPerFrame * 2; i < (frame + 1) * samplesPerFrame * 2 && i < int(sound.size()); ++i)
            peak = std::max(peak, std::abs(int(sound[std::size_t(i)])));
        loudest << peak;
    }
    return loudest;
}

// Levels as heard, to a few per cent: a sine sampled at 44100 Hz misses its very peak.
QList<int> roughly(const QList<int> &levels)
{
    QList<int> rounded;
    for (int level : levels)
        rounded << (level + 250) / 500 * 500;
    return rounded;
}

// Collects the sound of the first `frames` frames in one run of samples.
std::vector<qint16> soundOfFrames(playback::Player &player, int frames)
{
    // The constructor has already played frame 1, so its sound is taken before any advance(). The
    // loop starts at 2 for the same reason: five frames need four steps.
    std::vector<qint16> sound = player.takeSound();
    for (int frame = 2; frame <= frames; ++frame) {
        player.advance();
        const std::vector<qint16> more = player.takeSound();
        sound.insert(sound.end(), more.begin(), more.end());
    }
    return sound;
}

} // namespace

void tst_Scripts::scriptsStartAndStopSounds_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QList<int>>("loudest"); // by frame, from frame 1

    // Makes a Sound, attaches the exported tone and starts it. `s` is left as a variable of the
    // root, so scripts in later frames can reach it.
    const QString start = QStringLiteral(R"(push "s", 0, "Sound"; newobject; setvariable
        push "beep", 1, "s"; getvariable; push "attachSound"; callmethod; pop
        push 0, "s"; getvariable; push "start"; callmethod; pop)");
    const int full = toneAmplitude;
    // clang-format off
    QTest::newRow("started")            << QStringList{start, "", "", "", ""} << QList<int>{full, full, full, full, 0};
    // Stops the sound by its exported name. The stop is in frame 2, so frame 1 is heard in full
    // and the rest is silent.
    QTest::newRow("stopped by name")    << QStringList{start, R"(push "beep", 1, "s"; getvariable; push "stop"; callmethod; pop)", ""}
                                        << QList<int>{full, 0, 0};
    // Without a name, on a Sound made for no clip in particular, stop() silences everything.
    QTest::newRow("stopped by Sound.stop()")
                                        << QStringList{start, R"(push 0, "s"; getvariable; push "stop"; callmethod; pop)", ""}
                                        << QList<int>{full, 0, 0};
    // Uses the action instead of a method, so it works without any Sound object.
    QTest::newRow("stopAllSounds")      << QStringList{start, "stopsounds", ""} << QList<int>{full, 0, 0};
    // The object `all` plays nothing itself. Made without a clip, its volume applies to the whole
    // output, so the tone of `s` is heard at 8000.
    QTest::newRow("all output at half") << QStringList{QStringLiteral(R"(push "all", 0, "Sound"; newobject; setvariable
                                               push 50, 1, "all"; getvariable; push "setVolume"; callmethod; pop
                                               )") + start, ""}
                                        << QList<int>{full / 2, full / 2};
    // Here the Sound is made for _root, and the volume is that of this clip's sounds: a quarter of
    // 16000 is 4000.
    QTest::newRow("a clip's Sound at a quarter")
                                        << QStringList{R"(push "s", "_root"; getvariable; push 1, "Sound"; newobject; setvariable
                                               push 25, 1, "s"; getvariable; push "setVolume"; callmethod; pop
                                               push "beep", 1, "s"; getvariable; push "attachSound"; callmethod; pop
                                               push 0, "s"; getvariable; push "start"; callmethod; pop)", ""}
                                        << QList<int>{full / 4, full / 4};
    // "boop" is not among the exports. The tone stays silent, and the test also checks that the
    // script was not halted by it.
    QTest::newRow("a name not exported")<< QStringList{R"(push "s", 0, "Sound"; newobject; setvariable
                                               push "boop", 1, "s"; getvariable; push "attachSound"; callmethod; pop
                                               push 0, "s"; getvariable; push "start"; callmethod; pop)", ""}
                                        << QList<int>{0, 0};
    // clang-format on
}

void tst_Scripts::scriptsStartAndStopSounds()
{
    QFETCH(QStringList, frames);
    QFETCH(QList<int>, loudest);
    const auto loaded = load(movieWithSounds(frames));
    QVERIFY(loaded);
    playback::Player player(loaded);
    // Set before the first takeSound(), so that frame 1's sound is there to be taken.
    player.setSoundEnabled(true);
    const std::vector<qint16> sound = soundOfFrames(player, int(loudest.size()));
    // A halted script would also give silence, which some rows expect. This keeps such a failure
    // from passing.
    QVERIFY(!player.scriptHalted());
    // The expected levels go through the same rounding as the measured ones, so both sides are
    // compared on one scale.
    QCOMPARE(roughly(loudestByFrame(sound, int(loudest.size()))), roughly(loudest));
}

void tst_Scripts::buttonsPlayTheirSounds()
{
    // One empty script gives one frame that just stops, so the button alone can make a sound.
    const auto loaded = load(movieWithSounds({""}));
    QVERIFY(loaded);
    playback::Player player(loaded);
    player.setSoundEnabled(true);
    // Nothing is heard before the mouse comes near, over frame 1 and one more.
    QCOMPARE(loudestByFrame(soundOfFrames(player, 2), 2), (QList<int>{0, 0}));
    player.mouseMove(stagePoint({40, 30}));
    player.advance();
    // Moving onto the button is silent too: only the press has a sound.
    QCOMPARE(loudestByFrame(player.takeSound(), 1), (QList<int>{0}));
    player.mousePress();
    player.advance();
    // The sound is mixed as frames are played, so the press is followed by advance() before the
    // samples are taken.
    QCOMPARE(roughly(loudestByFrame(player.takeSound(), 1)), roughly({toneAmplitude}));
    player.mouseRelease();
    player.advance();
    // Letting go does not cut the tone. It lasts four frames and this is its second, so it is
    // still at its full level.
    QCOMPARE(roughly(loudestByFrame(player.takeSound(), 1)), roughly({toneAmplitude}));
}

// Starts an application object suited to the linked Qt modules, as several tests here draw
// pictures of the stage.
QTEST_MAIN(tst_Scripts)
#include "tst_scripts.moc"
