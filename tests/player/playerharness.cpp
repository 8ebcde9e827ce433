/*
 * Helpers for tests of the player window: they choose the engine behind it, make a test movie with
 * ffmpeg, run a check while the window is up and look at the result by script or by picture.
 * Factories returned here run later, when an engine is created, so they keep copies of their
 * settings. The waiting helpers keep the event loop turning, so the movie plays on meanwhile.
 */
#include "tests/player/playerharness.h"

#include "base/application.h"
#include "playback/moviefile.h"
#include "player/native/nativeengine.h"
#include "player/ruffle/playerprocess.h"
#include "player/ruffle/ruffleengine.h"
#include "player/ruffle/ruffleprocessengine.h"
#include "player/tfrmvideo.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

namespace harness {

int runSuite(int argc, char **argv, const std::function<int(int, char **)> &suite)
{
    // Runs before the application object exists. That object is held in a local variable so that
    // it outlives the whole suite.
    player::prepareProcess();
    const auto application = prepareApplication(argc, argv);
    return suite(argc, argv);
}

QString engineFolder() { return QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"); }

player::EngineFactory ruffleHere(const QString &folder)
{
    return [folder](QWidget *parent) { return std::make_unique<player::RuffleEngine>(parent, folder); };
}

player::NativeOpener nativeHere()
{
    return [](QWidget *parent, const QString &moviePath, playback::EngineFailure *why) {
        return player::NativeEngine::open(parent, playback::loadMovieFile(moviePath), why);
    };
}

player::EngineSetup engineSetup(player::EngineFactory factory, const QString &folder)
{
    // The values are matched to the members of EngineSetup by position, so their order matters.
    return {std::move(factory),
            ruffleHere(folder),
            QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
            folder,
            nativeHere(),
            {}};
}

// Each engine created writes its process id through the pointer, which must therefore stay valid
// as long as the factory is in use. Null means that the id is not wanted.
player::EngineSetup inEngineProcess(qint64 *processId)
{
    const player::EngineSetup built = engineSetup();
    const player::EngineProcessPlace place{built.engineProgram, built.engineFolder};
    return engineSetup([place, processId](QWidget *parent) {
        auto engine = std::make_unique<player::RuffleProcessEngine>(parent, place);
        if (processId)
            *processId = engine->processId();
        return engine;
    });
}

// Returns an empty path if ffmpeg is absent, fails, crashes or takes over 60 seconds.
QString makeMovie(const QString &folder, const QString &name, QSize size, int seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name);
    const QString pattern = QStringLiteral("testsrc=size=%1x%2:rate=15").arg(size.width()).arg(size.height());
    QProcess process;
    // Splits fixed text at spaces only. The pattern and the path are added as single entries, so a
    // folder name with spaces stays one argument.
    const auto words = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    const QStringList arguments = words("-v error -y -f lavfi -i") + QStringList{pattern} +
                                  words("-f lavfi -i sine=frequency=440:sample_rate=22050 -t") +
                                  QStringList{QString::number(seconds)} +
                                  words("-c:v flv -c:a libmp3lame -ar 22050 -f swf") + QStringList{path};
    process.start(ffmpeg, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return path;
}

void playWhileShown(TfrmVideo &window, const QString &moviePath, QSize outer, const std::function<void()> &check,
                    const QString &caption)
{
    // Reproducir dispatches pending events before it shows the window, so the check waits for
    // the window itself rather than for a first turn of the event loop.
    auto *watch = new QTimer(&window);
    // check is held by reference, so this relies on Reproducir not returning before the check has
    // run and closed the window.
    QObject::connect(watch, &QTimer::timeout, &window, [&window, watch, &check] {
        if (!window.isVisible())
            return;
        // Stopped first because a check may run the event loop itself, and the timer would then
        // start it a second time.
        watch->stop();
        check();
        window.close();
    });
    watch->start(10);
    window.Reproducir(caption, moviePath, outer.width(), outer.height());
}

QWebEnginePage *pageOf(const QWidget &window)
{
    const auto *view = window.findChild<QWebEngineView *>();
    return view ? view->page() : nullptr;
}

// The script answers through a callback, so this turns the event loop until the answer arrives.
// After 10 seconds it gives an invalid QVariant, which playerState turns into an empty map.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return {};
    return result;
}

QVariantMap playerState(const QWidget &window)
{
    return evaluate(pageOf(window), QStringLiteral("zafrelHost.state()")).toMap();
}

QImage grabPlayer(const QWidget &window)
{
    auto *control = window.findChild<QWidget *>(QStringLiteral("ShockwaveFlash1"));
    // On X11 the picture comes from the screen, which also holds what other processes draw there;
    // a widget's own grab covers only what Qt paints.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect area(control->mapToGlobal(QPoint(0, 0)), control->size());
        return control->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    return control->grab().toImage();
}

// Samples every 16th pixel both ways, 12 samples for a 64 × 48 image. A blank picture gives one
// colour and an empty image none, so both fail.
bool showsPattern(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 16)
        for (int x = 0; x < image.width(); x += 16)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// Compares only the pictures at the start and at the end of the wait, as does standsStillFor with
// the opposite result.
bool changesWithin(const QWidget &window, int milliseconds)
{
    const QImage before = grabPlayer(window);
    QTest::qWait(milliseconds);
    return grabPlayer(window) != before;
}

bool standsStillFor(const QWidget &window, int milliseconds)
{
    const QImage before = grabPlayer(window);
    QTest::qWait(milliseconds);
    return grabPlayer(window) == before;
}

} // namespace harness
