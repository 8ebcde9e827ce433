/*
 * Replays lists of play and wake moments through a FrameClock and checks the last plan it gives,
 * with no timer, sound output or application running. Each data row holds the moments and the
 * expected outcome; the test turns a moment into a restart or a tick. The frames a plan runs are
 * added to the count passed to the next tick, so a row's later moments build on its earlier ones.
 * Time is plain data here, which lets a row stand a nanosecond or a single sound sample from a
 * limit.
 */
#include "player/native/frameclock.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>

using player::FrameClock;

namespace {

constexpr int soundRate = 44100;

// What happens to the clock: the control plays again after a halt, or the clock wakes and is told
// the sound output's count of frames heard (here also the movie's sound position).
struct Moment
{
    // A Play uses only the time, to restart the clock; heard and soundOpen matter to a Wake alone.
    enum Kind { Play, Wake } kind = Wake;
    std::chrono::nanoseconds at{};
    qint64 heard = 0;
    bool soundOpen = true;
};

Moment playAt(double milliseconds)
{
    return {Moment::Play, std::chrono::nanoseconds(std::llround(milliseconds * 1e6))};
}

Moment wakeAt(double milliseconds, qint64 heard = 0, bool soundOpen = true)
{
    // Whole nanoseconds are fine enough to stand on both sides of a frame's time: at 15 fps that
    // is 66 666 666.67 ns, and the first rows wake at 66 666 666 and at 66 666 667.
    return {Moment::Wake, std::chrono::nanoseconds(std::llround(milliseconds * 1e6)), heard, soundOpen};
}

// Wake-ups at the start of each frame's sound, heard exactly on time, for `seconds` of a 15 fps movie.
QList<Moment> wakingOnTime(int seconds)
{
    QList<Moment> moments;
    // Each time is worked out from the frame's number, not added up, so no rounding error grows:
    // frame 1 wakes at 66.67 ms with 2940 heard, frame 149, the last of ten seconds, at 9933.33 ms
    // with 438 060.
    for (int frame = 0; frame < seconds * 15; ++frame)
        moments << wakeAt(frame * 1000.0 / 15, frame * 2940);
    return moments;
}

// The counts of frames run after which the plan draws the picture.
QList<int> drawnAfter(const FrameClock::Plan &plan)
{
    QList<int> counts;
    // Both ends count. 0 means the frame left waiting by an earlier tick is drawn before any other
    // runs; framesToRun means the last one run is drawn. With two frames to run, {1} draws between
    // them.
    for (int ran = 0; ran <= plan.framesToRun; ++ran) {
        if (plan.drawsAfter(ran))
            counts << ran;
    }
    return counts;
}

} // namespace

// Must stand outside the namespace; it lets a QList of moments be a column and be fetched again.
Q_DECLARE_METATYPE(Moment)

// The native engine's frame clock, told what a player and a sound output would tell it: when frames
// run, which of them are drawn, and when the clock wakes again.
class tst_FrameClock final : public QObject
{
    Q_OBJECT

private slots:
    void plansTheFrames_data();
    void plansTheFrames();
};

void tst_FrameClock::plansTheFrames_data()
{
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<bool>("streamSound");
    // Every row starts to play at 0 ms on the movie's first frame; the plan checked is the last.
    QTest::addColumn<QList<Moment>>("moments");
    QTest::addColumn<int>("framesRun");
    QTest::addColumn<QList<int>>("drawnAfter");
    // Whether the last plan itself carries an interval. The next column is what the clock reports
    // either way, so a steady row expects false and still 33.
    QTest::addColumn<bool>("newInterval");
    QTest::addColumn<int>("wakeMilliseconds");
    QTest::addColumn<bool>("followsSoundAfter");

    // Without stream sound: a steady clock at the frame rate, waking twice a frame (33 ms at 15 fps).
    // clang-format off
    QTest::newRow("no stream sound: nothing runs before the first frame's time is up")
        << 15.0 << false << QList{wakeAt(33), wakeAt(66.666666)} << 0 << QList<int>{} << false << 33 << false;
    QTest::newRow("no stream sound: the second frame runs and is drawn once a frame's time is up")
        << 15.0 << false << QList{wakeAt(66.666667)} << 1 << QList{1} << false << 33 << false;
    // The frame run at 70 ms leaves the count on its 66.67 ms steps, so at 210 ms three frame
    // times have passed and two frames are due.
    QTest::newRow("no stream sound, late by one frame: the frame missed runs, only the last is drawn")
        << 15.0 << false << QList{wakeAt(70), wakeAt(210)} << 2 << QList{2} << false << 33 << false;
    QTest::newRow("no stream sound, eight frames late: all eight catch up, only the last is drawn")
        << 15.0 << false << QList{wakeAt(540)} << 8 << QList{8} << false << 33 << false;
    QTest::newRow("no stream sound, nine frames late: no racing, one frame and the count starts afresh")
        << 15.0 << false << QList{wakeAt(600)} << 1 << QList{1} << true << 33 << false;
    // At 700 ms ten frame times have passed and one frame has run: nine are due, too many to catch
    // up, so one runs and the count starts from there. 770 ms is then 70 ms on, enough for one
    // more.
    QTest::newRow("no stream sound, after a stall: the next frame comes a frame after the stall")
        << 15.0 << false << QList{wakeAt(70), wakeAt(700), wakeAt(770)} << 1 << QList{1} << false << 33 << false;
    QTest::newRow("no stream sound, played again after a halt: the time halted is not caught up")
        << 15.0 << false << QList{wakeAt(70), playAt(5000), wakeAt(5030)} << 0 << QList<int>{} << false << 33 << false;
    QTest::newRow("no stream sound, played again after a halt: the next frame comes a frame later")
        << 15.0 << false << QList{wakeAt(70), playAt(5000), wakeAt(5070)} << 1 << QList{1} << false << 33 << false;
    QTest::newRow("a header's frame rate of 0 plays a frame a second")
        << 0.0 << false << QList{wakeAt(999), wakeAt(1000)} << 1 << QList{1} << false << 500 << false;
    QTest::newRow("a header's frame rate that is no number plays a frame a second")
        << std::numeric_limits<double>::quiet_NaN() << false << QList{wakeAt(1000)} << 1 << QList{1} << false << 500 << false;
    QTest::newRow("a header's frame rate over 120 plays at 120")
        << 1000.0 << false << QList{wakeAt(8.34)} << 1 << QList{1} << false << 4 << false;

    // With stream sound, 15 fps: frame n sounds from 2940 (n - 1) to 2940 n; the sound runs 3160
    // frames (71 ms) ahead of what is heard.
    QTest::newRow("sound, the first frame: the second frame runs and waits for its sound")
        << 15.0 << true << QList{wakeAt(0, 0)} << 1 << QList<int>{} << true << 66 << true;
    // How the 15 fps sound rows come out: with n frames shown, another runs while 2940 n is below
    // heard + 3160. The first tick takes n to 2; here 1764 + 3160 = 4924 is below 5880, so none
    // runs, and frame 2's sound is 1176 samples off, 26 ms.
    QTest::newRow("sound, early: no frame is drawn before its sound, the clock wakes when it starts")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(40, 1764)} << 0 << QList<int>{} << true << 26 << true;
    // This row and the next are one sample apart: 2720 + 3160 is exactly 5880 and runs nothing,
    // 2721 passes it.
    QTest::newRow("sound, a frame is not drawn more than 5 ms before its sound")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(61, 2720)} << 0 << QList<int>{} << true << 4 << true;
    QTest::newRow("sound, 5 ms before its sound a frame is drawn and the next one runs")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(61, 2721)} << 1 << QList{0} << true << 71 << true;
    QTest::newRow("sound, on time: a frame is drawn as its sound starts and the next one runs")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2910)} << 1 << QList{0} << true << 67 << true;
    QTest::newRow("sound, late within a frame: a frame whose sound still plays is drawn late")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(79, 3500)} << 1 << QList{0} << true << 53 << true;
    // 6000 + 3160 = 9160 passes 5880 and 8820, so two frames run. Frame 2's sound ended at 5880;
    // frame 3's lasts until 8820, so the picture is drawn after the first run.
    QTest::newRow("sound, late by one frame: a frame whose sound is over runs without being drawn")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(136, 6000)} << 2 << QList{1} << true << 63 << true;
    QTest::newRow("sound, late by one frame exactly: a frame whose sound just ended is not drawn")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(133, 5880)} << 2 << QList{1} << true << 66 << true;
    QTest::newRow("sound ahead of the picture by a second: eight frames catch up, the last is drawn")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(1000, 44100)} << 8 << QList{8} << true << 1 << true;
    QTest::newRow("sound ahead of the picture by eight frames: the eighth is drawn as its sound starts")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(600, 26460)} << 8 << QList{8} << true << 1 << true;
    QTest::newRow("sound ahead of the picture, caught up: the frame drawn is not drawn again")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(600, 26460), wakeAt(601, 26500)} << 1 << QList<int>{} << true
        << 65 << true;
    // The tick at 1000 ms stops at eight frames, leaving n at 10. The next needs n at 17, so seven
    // run, and the picture is drawn after the sixth, when frame 16, sounding from 44 100, is on
    // the stage.
    QTest::newRow("sound ahead of the picture: the next wake-up catches up to the frame being heard")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(1000, 44100), wakeAt(1001, 44145)} << 7 << QList{6} << true
        << 65 << true;
    QTest::newRow("sound, on time to the movie's end and past it: no drift, each frame drawn as its sound starts")
        << 15.0 << true << wakingOnTime(10) << 1 << QList{0} << true << 66 << true;
    QTest::newRow("sound at 30 fps: the sound runs 45 ms ahead, so a frame is drawn up to 11 ms early")
        << 30.0 << true << QList{wakeAt(0, 0), wakeAt(22, 957)} << 1 << QList{0} << true << 44 << true;
    QTest::newRow("sound at 2 fps: the clock looks at the sound at least every 100 ms")
        << 2.0 << true << QList{wakeAt(0, 0)} << 1 << QList<int>{} << true << 100 << true;
    QTest::newRow("sound stalled for a second: the picture waits for it")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2940), wakeAt(1066, 2940)} << 0 << QList<int>{} << true
        << 66 << true;
    // The count last moved at 66 ms. At 1066 ms, in the row before, it has stood for exactly a
    // second and is still followed; one millisecond more hands over.
    QTest::newRow("sound stuck for over a second: the steady clock takes over")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2940), wakeAt(1067, 2940)} << 0 << QList<int>{} << true
        << 33 << false;
    QTest::newRow("sound stuck, handed over: the steady clock runs a frame a frame's time later")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2940), wakeAt(1067, 2940), wakeAt(1134, 2940)} << 1
        << QList{1} << false << 33 << false;
    QTest::newRow("sound server gone: the steady clock takes over at once")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2940), wakeAt(100, 2940, false)} << 0 << QList<int>{}
        << true << 33 << false;
    // The count moved from 0 to 2940 in this very tick, so it is still used although the output is
    // closed; in the row before, it had not moved.
    QTest::newRow("sound server gone after a last count: that count still paces the picture")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2940, false)} << 1 << QList{0} << true << 66 << true;
    // The restart at 5000 ms also begins the wait for the sound anew: only 500 ms count as still,
    // not the 5434 since the count last moved.
    QTest::newRow("sound, played again after a halt: sound not yet moving again is not stuck")
        << 15.0 << true << QList{wakeAt(0, 0), wakeAt(66, 2940), playAt(5000), wakeAt(5500, 2940)} << 0
        << QList<int>{} << true << 66 << true;
    // clang-format on
}

void tst_FrameClock::plansTheFrames()
{
    QFETCH(double, frameRate);
    QFETCH(bool, streamSound);
    QFETCH(QList<Moment>, moments);
    QFETCH(int, framesRun);
    QFETCH(QList<int>, drawnAfter);
    QFETCH(bool, newInterval);
    QFETCH(int, wakeMilliseconds);
    QFETCH(bool, followsSoundAfter);

    FrameClock clock(frameRate, soundRate, streamSound);
    clock.restart(FrameClock::TimePoint());
    // The player: it starts on its first frame, and each frame adds a frame's time of sound.
    qint64 framesShown = 1;
    // The position where the sound of that many frames ends: 2 frames at 15 fps give 5880.
    const auto soundPositionAtFrame = [frameRate](qint64 frames) {
        return std::llround(double(frames) * soundRate / frameRate);
    };
    FrameClock::Plan plan;
    for (const Moment &moment : moments) {
        const FrameClock::TimePoint now = FrameClock::TimePoint() + moment.at;
        if (moment.kind == Moment::Play) {
            clock.restart(now);
            continue;
        }
        plan = clock.tick({now, moment.heard, moment.soundOpen, moment.heard, framesShown, soundPositionAtFrame});
        // Stands in for the player running what it was told; without it each tick would plan from
        // the first frame again.
        framesShown += plan.framesToRun;
    }
    QCOMPARE(plan.framesToRun, framesRun);
    // The local column of the same name hides the helper, hence the leading colons.
    QCOMPARE(::drawnAfter(plan), drawnAfter);
    QCOMPARE(plan.wakeMilliseconds.has_value(), newInterval);
    QCOMPARE(clock.wakeMilliseconds(), wakeMilliseconds);
    QCOMPARE(clock.followsSound(), followsSoundAfter);
}

QTEST_APPLESS_MAIN(tst_FrameClock)
#include "tst_frameclock.moc"
