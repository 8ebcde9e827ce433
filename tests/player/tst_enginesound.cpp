#include "tests/player/playerharness.h"
#include "tests/support/pipesinkrecorder.h"

#include "player/tfrmvideo.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;
using Clock = testsupport::PipeSinkRecorder::Clock;

namespace {

// Louder than any rounding, far below the test movie's tone.
constexpr int audible = 2000;

} // namespace

// The launcher's way: one of the engines in its own process, on a real sound server (the suite runs
// inside run-with-sound-server.sh, on an X server of its own). Built once per engine, as the server
// goes away in the test.
player::EngineSetup engineUnderTest()
{
#ifdef ZAFREL_TEST_OUR_ENGINE
    return {{}, {}, {}, engineFolder(), {}, QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor")};
#else
    return inEngineProcess();
#endif
}

class tst_EngineSound final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Ends the server, so it runs last.
    void thePictureGoesOnWhenTheServerGoes();

private:
    QTemporaryDir m_folder;
    QString m_movie;
    std::unique_ptr<testsupport::PipeSinkRecorder> m_recorder;
};

void tst_EngineSound::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server, where the engine process's window is embedded");
    const QString fifo = qEnvironmentVariable("ZAFREL_SOUND_FIFO");
    if (fifo.isEmpty())
        QSKIP("no sound server of the test's own (run through run-with-sound-server.sh)");
    m_recorder = std::make_unique<testsupport::PipeSinkRecorder>(fifo);
    QVERIFY(m_recorder->isOpen());
    m_movie = makeMovie(m_folder.path(), QStringLiteral("Lección con sonido.swf"), QSize(320, 240), 20);
    if (m_movie.isEmpty())
        QSKIP("ffmpeg is not installed or cannot write SWF movies");
}

// Ruffle's picture stood still for good once the sound server had gone; ours goes on too.
void tst_EngineSound::thePictureGoesOnWhenTheServerGoes()
{
    TfrmVideo window(nullptr, engineUnderTest());
    bool heard = false;
    int stillSpells = -1;
    playWhileShown(window, m_movie, QSize(326, 272), [&] {
        const Clock::time_point started = Clock::now();
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->firstLoud(started, audible), 10000);
        heard = true;
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("exit")});
        if (!pactl.waitForFinished(5000))
            QSKIP("pactl is not installed");
        // The page takes the stopped sound for silence once it has stood still a while.
        QTRY_VERIFY_WITH_TIMEOUT(changesWithin(window, 500), 5000);
        stillSpells = 0;
        for (int spell = 0; spell < 6; ++spell)
            stillSpells += changesWithin(window, 500) ? 0 : 1;
    });
    QVERIFY(heard);
    // Each half second of the movie's 15 frames a second shows new frames.
    QCOMPARE(stillSpells, 0);
}

int main(int argc, char **argv)
{
    return runSuite(argc, argv, [](int count, char **arguments) {
        tst_EngineSound suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_enginesound.moc"
