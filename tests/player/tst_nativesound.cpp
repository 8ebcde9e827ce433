#include "tests/playback/moviefixtures.h"
#include "tests/playback/soundfixtures.h"
#include "tests/support/pipesinkrecorder.h"

#include "playback/movie.h"
#include "playback/player.h"
#include "player/native/nativeview.h"

#include <QProcess>
#include <QTest>

#include <chrono>
#include <memory>

// The native engine's sound on a real sound server (the suite runs inside
// run-with-sound-server.sh): what the server plays, read from its pipe sink, against the picture.
namespace {

using Clock = testsupport::PipeSinkRecorder::Clock;
using std::chrono::milliseconds;

constexpr int silentFrames = 15;
constexpr int toneFrames = 60;
// Louder than any rounding, far below the tone's 16000.
constexpr int audible = 2000;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

class tst_NativeSound final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void toneStartsWithThePicture();
    void haltingSilences();
    void closingStopsTheSound();
    // Ends the server, so it runs last.
    void thePictureGoesOnWhenTheServerGoes();

private:
    // Starts the movie in a view; `white` is set when the first white frame is drawn.
    std::unique_ptr<player::NativeView> startMovie();

    std::shared_ptr<const playback::Movie> m_movie;
    std::unique_ptr<testsupport::PipeSinkRecorder> m_recorder;
    std::optional<Clock::time_point> m_white;
};

void tst_NativeSound::initTestCase()
{
    const QString fifo = qEnvironmentVariable("ZAFREL_SOUND_FIFO");
    if (fifo.isEmpty())
        QSKIP("no sound server of the test's own (run through run-with-sound-server.sh)");
    m_recorder = std::make_unique<testsupport::PipeSinkRecorder>(fifo);
    QVERIFY(m_recorder->isOpen());
    m_movie = playback::Movie::load(fixtures::blackThenWhiteWithTone(silentFrames, toneFrames)).movie;
    QVERIFY(m_movie);
}

void tst_NativeSound::init() { m_white.reset(); }

std::unique_ptr<player::NativeView> tst_NativeSound::startMovie()
{
    auto view = std::make_unique<player::NativeView>(nullptr, m_movie);
    connect(view.get(), &player::NativeView::frameDrawn, this, [this](int frames) {
        if (frames == silentFrames + 1 && !m_white)
            m_white = Clock::now();
    });
    view->resize(fixtures::stage);
    view->show();
    view->setRunning(true);
    return view;
}

void tst_NativeSound::toneStartsWithThePicture()
{
    const Clock::time_point started = Clock::now();
    const auto view = startMovie();
    QVERIFY(view->followsSound());
    QTRY_VERIFY_WITH_TIMEOUT(m_white, 5000);
    std::optional<Clock::time_point> tone;
    QTRY_VERIFY_WITH_TIMEOUT((tone = m_recorder->firstLoud(started, audible)), 5000);
    const double offset = millisecondsBetween(*m_white, *tone);
    qInfo("tone heard %.1f ms after white was drawn", offset);
    // The server writes in blocks of 23 ms; the buffer adds its part.
    QVERIFY2(offset > -40 && offset < 80, qPrintable(QString::number(offset)));
    // Nothing sounds before the tone's frame.
    QCOMPARE(m_recorder->loudest(started + milliseconds(100), *tone - milliseconds(60)).value_or(0) < audible, true);
}

void tst_NativeSound::haltingSilences()
{
    const Clock::time_point started = Clock::now();
    const auto view = startMovie();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->firstLoud(started, audible), 5000);
    view->setRunning(false);
    const Clock::time_point halted = Clock::now();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->loudest(halted + milliseconds(150), halted + milliseconds(600)), 5000);
    QCOMPARE(*m_recorder->loudest(halted + milliseconds(150), halted + milliseconds(600)) < audible, true);
    const int framesWhenHalted = view->moviePlayer().framesShown();
    view->setRunning(true);
    const Clock::time_point resumed = Clock::now();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->firstLoud(resumed, audible), 5000);
    // The picture follows once a frame's worth of the sound has been heard.
    QTRY_VERIFY_WITH_TIMEOUT(view->moviePlayer().framesShown() > framesWhenHalted, 2000);
}

void tst_NativeSound::closingStopsTheSound()
{
    const Clock::time_point started = Clock::now();
    auto view = startMovie();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->firstLoud(started, audible), 5000);
    view.reset();
    const Clock::time_point closed = Clock::now();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->loudest(closed + milliseconds(150), closed + milliseconds(600)), 5000);
    QCOMPARE(*m_recorder->loudest(closed + milliseconds(150), closed + milliseconds(600)) < audible, true);
}

void tst_NativeSound::thePictureGoesOnWhenTheServerGoes()
{
    const Clock::time_point started = Clock::now();
    auto view = startMovie();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->firstLoud(started, audible), 5000);
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("exit")});
    if (!pactl.waitForFinished(5000))
        QSKIP("pactl is not installed");
    const int framesWhenGone = view->moviePlayer().framesShown();
    // The steady clock takes over at once: 10 frames take two thirds of a second.
    QTRY_VERIFY_WITH_TIMEOUT(view->moviePlayer().framesShown() > framesWhenGone + 10, 1500);
    view.reset();
}

QTEST_MAIN(tst_NativeSound)
#include "tst_nativesound.moc"
