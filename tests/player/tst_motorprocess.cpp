#include "tests/playback/hostilefixtures.h"
#include "tests/playback/moviefixtures.h"
#include "tests/player/playerharness.h"
#include "tests/support/picturedifference.h"

#include "playback/moviefile.h"
#include "player/defaultengine.h"
#include "player/motor/motorengine.h"
#include "player/motor/motorpicture.h"
#include "player/motor/motorprocess.h"
#include "player/native/nativeview.h"
#include "player/tfrmvideo.h"
#include "swf/actionwriter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

// The launcher's own way: our engine in its process, Ruffle in its own.
player::EngineSetup launcherEngines()
{
    return {{},
            {},
            QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
            harness::engineFolder(),
            {},
            QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor")};
}

QString writeMovie(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

bool writeDated(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile file(path);
    // Written out before the time is set: a write on closing would change it again.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// A stage of one colour, shown for `frames` frames: more frames, a longer file.
QByteArray colourMovie(const QColor &colour, int frames)
{
    swf::MovieWriter writer = fixtures::newMovie();
    writer.defineShape(fixtures::rectangle(1, colour, fixtures::stage));
    writer.placeObject(fixtures::place(1, 1));
    for (int frame = 0; frame < frames; ++frame)
        writer.showFrame();
    return writer.movie();
}

// The red stage, the address asked for on its first frame, then the one that says the first had
// its turn.
const QString lastAddress = QStringLiteral("https://www.zafrel.example/fin");

QByteArray movieOpening(const QString &address)
{
    swf::MovieWriter movie = fixtures::newMovie();
    movie.defineShape(fixtures::rectangle(1, Qt::red, fixtures::stage));
    movie.placeObject(fixtures::place(1, 1));
    movie.doAction(swf::ActionWriter()
                       .stop()
                       .getUrl(address, QStringLiteral("_blank"))
                       .getUrl(lastAddress, QStringLiteral("_blank"))
                       .end()
                       .data());
    movie.showFrame();
    return movie.movie();
}

// The empty stage, then a frame whose script does what our engine leaves to another.
QByteArray movieFailingOnItsSecondFrame(const QString &script)
{
    swf::MovieWriter movie = fixtures::scriptMovie();
    movie.showFrame().doAction(fixtures::code(script)).showFrame();
    return movie.movie();
}

// The desktop's handler of the addresses of every scheme a movie might ask for.
class BrowserSpy final : public QObject
{
    Q_OBJECT

public:
    BrowserSpy()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~BrowserSpy() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &address) { opened.append(address); }

private:
    static QStringList schemes()
    {
        return {QStringLiteral("http"),   QStringLiteral("https"),      QStringLiteral("file"),
                QStringLiteral("mailto"), QStringLiteral("javascript"), QStringLiteral("ftp")};
    }
};

// What happens to the file, or to the pointer, between the hover and the click.
enum class HoverChange { Nothing, OtherSize, OtherModification, Replaced, OtherMovie, PointerLeft };

// This process's children running our engine's program.
QList<int> motorProcesses()
{
    QList<int> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(zafrel-motor)") && rest.size() > 1 &&
            rest[1].toLongLong() == QCoreApplication::applicationPid())
            found.append(entry.toInt());
    }
    return found;
}

player::MotorPicture *pictureOf(const QWidget &window) { return window.findChild<player::MotorPicture *>(); }

// This process's resident memory, in MB.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024;
    return 0;
}

// Calls posted to this thread's event loop from a thread of its own, every 50 ms, each timed from
// its post to its run; and this process's resident memory, read at each.
class LoopProbe final
{
    Q_DISABLE_COPY_MOVE(LoopProbe)

public:
    LoopProbe()
        : m_before(residentMegabytes()), m_poster([this] {
              while (!m_over) {
                  QElapsedTimer posted;
                  posted.start();
                  QMetaObject::invokeMethod(
                      &m_receiver, [this, posted] { answer(posted.elapsed()); }, Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~LoopProbe()
    {
        m_over = true;
        m_poster.join();
    }

    int answered() const { return m_answered; }
    qint64 slowestMs() const { return m_slowest; }
    // The most memory that came above what the process held at the start.
    double addedMegabytes() const { return m_peak - m_before; }

private:
    void answer(qint64 latency)
    {
        ++m_answered;
        m_slowest = std::max(m_slowest, latency);
        m_peak = std::max(m_peak, residentMegabytes());
    }

    QObject m_receiver;
    const double m_before;
    double m_peak = m_before;
    int m_answered = 0;
    qint64 m_slowest = 0;
    std::atomic<bool> m_over = false;
    std::thread m_poster;
};

bool showsFailure(const QWidget &window)
{
    const auto *notice = window.findChild<QLabel *>(QStringLiteral("playerFailure"));
    return notice && notice->isVisible();
}

bool playsInRuffle(const QWidget &window)
{
    return window.findChild<QWidget *>(QStringLiteral("engineProcessArea")) && !pictureOf(window);
}

// The band of a stopped script's message across the bottom of the red stage: the stage darkened
// there, white letters on it.
bool showsScriptMessage(const QImage &picture)
{
    const int bottom = picture.height() - 3;
    if (picture.pixelColor(picture.width() / 2, picture.height() / 4) != QColor(Qt::red) ||
        picture.pixelColor(2, bottom).red() > 100)
        return false;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = picture.height() * 9 / 10; y < picture.height(); ++y)
            if (picture.pixelColor(x, y).lightness() > 200)
                return true;
    return false;
}

// Our engine's picture of the movie at that size, painted in this process.
QImage paintedHere(const QString &path, const QSize &size)
{
    player::NativeView view(nullptr, playback::loadMovieFile(path).movie);
    view.resize(size);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

Q_DECLARE_METATYPE(HoverChange)

class tst_MotorProcess final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void processPicturesTheMovieAndTakesItsInput();
    void processThatEndsOrHangsGivesTheNotice_data();
    void processThatEndsOrHangsGivesTheNotice();
    void stoppedScriptShowsTheMessageAndTheMovieStays();
    void webAddressReachesTheDesktop_data();
    void webAddressReachesTheDesktop();
    void failureWhilePlayingGoesOnInRuffle_data();
    void failureWhilePlayingGoesOnInRuffle();
    void processStartedAtHoverServesTheSameFileOnly_data();
    void processStartedAtHoverServesTheSameFileOnly();
    void hostileMovieLeavesTheLauncherWell_data();
    void hostileMovieLeavesTheLauncherWell();

private:
    QTemporaryDir m_folder;
    QString m_button;
};

void tst_MotorProcess::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_button = writeMovie(m_folder, QStringLiteral("boton.swf"), fixtures::buttonMovie());
    QVERIFY(!m_button.isEmpty());
}

// The process of the last play may still be ending: each case counts its own.
void tst_MotorProcess::init() { QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 15000); }

// The picture comes from the process, the same as our engine paints it here, and a click on the
// button reaches the movie there.
void tst_MotorProcess::processPicturesTheMovieAndTakesItsInput()
{
    QImage shown;
    QImage expected;
    QColor afterClick;
    int processes = 0;
    {
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, m_button, QSize(774, 608), [&] {
            player::MotorPicture *picture = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((picture = pictureOf(window)) && picture->framesShown() > 0, 10000);
            processes = int(motorProcesses().size());
            expected = paintedHere(m_button, picture->size());
            // A picture drawn for the window's size before its last resize may come first.
            const auto grabbed = [&] {
                shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
                return testsupport::comparePictures(shown, expected, 0).outliers;
            };
            QTRY_COMPARE_WITH_TIMEOUT(grabbed(), 0, 10000);
            const QPoint onButton(picture->width() / 4, picture->height() / 2);
            QTest::mouseMove(picture, onButton);
            QTest::mouseClick(picture, Qt::LeftButton, {}, onButton);
            QTRY_COMPARE_WITH_TIMEOUT(picture->grab().toImage().pixelColor(onButton), QColor(0, 160, 0), 10000);
            afterClick = picture->grab().toImage().pixelColor(onButton);
        });
    }
    QCOMPARE(processes, 1);
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(testsupport::comparePictures(shown, expected, 0).outliers, 0);
    QCOMPARE(afterClick, QColor(0, 160, 0));
    QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 10000);
}

void tst_MotorProcess::processThatEndsOrHangsGivesTheNotice_data()
{
    QTest::addColumn<int>("signal");
    // clang-format off
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("crashed") << int(SIGSEGV);
    QTest::newRow("hung") << int(SIGSTOP);
    // clang-format on
}

// Whatever ends the process, or stops it answering, the window says the player failed, the process
// is reaped, and the next movie plays.
void tst_MotorProcess::processThatEndsOrHangsGivesTheNotice()
{
    QFETCH(int, signal);
    bool noticed = false;
    {
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, m_button, QSize(774, 608), [&] {
            QTRY_VERIFY_WITH_TIMEOUT(pictureOf(window) && pictureOf(window)->framesShown() > 0, 10000);
            const QList<int> running = motorProcesses();
            QCOMPARE(running.size(), 1);
            ::kill(running.constFirst(), signal);
            QTRY_VERIFY_WITH_TIMEOUT(showsFailure(window), player::motorSilenceMs + 10000);
            noticed = !pictureOf(window);
        });
    }
    QVERIFY(noticed);
    QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 15000);
    TfrmVideo next(nullptr, launcherEngines());
    bool plays = false;
    harness::playWhileShown(next, m_button, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(pictureOf(next) && pictureOf(next)->framesShown() > 0, 10000);
        plays = !showsFailure(next);
    });
    QVERIFY(plays);
}

// The process stops the movie and paints the message over its picture; the movie is not handed to
// Ruffle, and the process stays for the picture.
void tst_MotorProcess::stoppedScriptShowsTheMessageAndTheMovieStays()
{
    const QString path = writeMovie(m_folder, QStringLiteral("bucle.swf"), fixtures::endlessScriptMovie());
    QVERIFY(!path.isEmpty());
    QTest::ignoreMessage(QtInfoMsg, qPrintable(path + QStringLiteral(": script stopped: it ran too long (frame 2)")));
    bool shown = false;
    bool stays = false;
    {
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, path, QSize(774, 608), [&] {
            QTRY_VERIFY_WITH_TIMEOUT(pictureOf(window) && showsScriptMessage(pictureOf(window)->grab().toImage()),
                                     20000);
            shown = true;
            // Whatever comes after the stop would come by then.
            QTest::qWait(1000);
            stays = pictureOf(window) && showsScriptMessage(pictureOf(window)->grab().toImage()) &&
                    !playsInRuffle(window) && !showsFailure(window) && motorProcesses().size() == 1;
        });
    }
    QVERIFY(shown);
    QVERIFY(stays);
}

void tst_MotorProcess::webAddressReachesTheDesktop_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("reaches");
    // clang-format off
    QTest::newRow("https") << "https://www.zafrel.example/ayuda" << false << true;
    QTest::newRow("https, the process started at the hover")
        << "https://www.zafrel.example/ayuda" << true << true;
    QTest::newRow("http, a query and a fragment")
        << "http://www.zafrel.example/buscar?q=verbo&n=2#lista" << false << true;
    QTest::newRow("a file of the machine") << "file:///etc/passwd" << false << false;
    QTest::newRow("a mail") << "mailto:alumno@zafrel.example" << false << false;
    QTest::newRow("a script") << "javascript:alert(1)" << false << false;
    QTest::newRow("ftp") << "ftp://www.zafrel.example/leccion.swf" << false << false;
    // clang-format on
}

// getURL's web addresses, asked for in the process, reach the desktop's browser from the launcher
// as they are, once the movie plays; no other address leaves the process.
void tst_MotorProcess::webAddressReachesTheDesktop()
{
    QFETCH(QString, address);
    QFETCH(bool, hovered);
    QFETCH(bool, reaches);
    const QString path = writeMovie(m_folder, QStringLiteral("enlace.swf"), movieOpening(address));
    QVERIFY(!path.isEmpty());
    BrowserSpy browser;
    if (hovered) {
        player::preparePlay(path, launcherEngines());
        QTRY_COMPARE_WITH_TIMEOUT(motorProcesses().size(), 1, 10000);
    }
    {
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, path, QSize(774, 608),
                                [&] { QTRY_VERIFY_WITH_TIMEOUT(browser.opened.contains(QUrl(lastAddress)), 10000); });
    }
    QList<QUrl> expected;
    if (reaches)
        expected.append(QUrl(address));
    expected.append(QUrl(lastAddress));
    QCOMPARE(browser.opened, expected);
}

void tst_MotorProcess::failureWhilePlayingGoesOnInRuffle_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QString>("why");
    // clang-format off
    QTest::newRow("a class through eval")
        << movieFailingOnItsSecondFrame(R"(push "XML", "Socket"; add2; getvariable; pop)")
        << playback::failureText(playback::EngineFailure::lacksBuiltin(QStringLiteral("XMLSocket"), 2));
    QTest::newRow("a class constructed by a built name")
        << movieFailingOnItsSecondFrame(R"(push 0, "Local", "Connection"; add2; newobject; pop)")
        << playback::failureText(playback::EngineFailure::lacksBuiltin(QStringLiteral("LocalConnection"), 2));
    QTest::newRow("a global function by a built name")
        << movieFailingOnItsSecondFrame(R"(push 0, "show", "RedrawRegions"; add2; callfunction; pop)")
        << playback::failureText(playback::EngineFailure::lacksBuiltin(QStringLiteral("showRedrawRegions"), 2));
    QTest::newRow("a bitmap that cannot be decoded") << fixtures::undecodableBitmapMovie()
        << QStringLiteral("bitmap 1 cannot be decoded (frame 2)");
    // clang-format on
}

// What our engine finds it cannot do while it plays, in its process, hands the movie to Ruffle in
// the same window, and the process goes.
void tst_MotorProcess::failureWhilePlayingGoesOnInRuffle()
{
    QFETCH(QByteArray, movie);
    QFETCH(QString, why);
    const QString path = writeMovie(m_folder, QStringLiteral("relevo.swf"), movie);
    QVERIFY(!path.isEmpty());
    QTest::ignoreMessage(QtInfoMsg, qPrintable(path + QStringLiteral(" goes to Ruffle: ") + why));
    bool startedHere = false;
    bool tookOver = false;
    {
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, path, QSize(774, 608), [&] {
            startedHere = pictureOf(window) != nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(playsInRuffle(window), 15000);
            tookOver = !showsFailure(window);
            QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 15000);
        });
    }
    QVERIFY(startedHere);
    QVERIFY(tookOver);
}

void tst_MotorProcess::processStartedAtHoverServesTheSameFileOnly_data()
{
    QTest::addColumn<HoverChange>("change");
    QTest::addColumn<bool>("reused");
    // clang-format off
    QTest::newRow("the same file, unchanged") << HoverChange::Nothing << true;
    QTest::newRow("another size, the same modification") << HoverChange::OtherSize << false;
    QTest::newRow("another modification, the same bytes") << HoverChange::OtherModification << false;
    QTest::newRow("replaced by a file of the same size and time") << HoverChange::Replaced << false;
    QTest::newRow("another movie of the same bytes") << HoverChange::OtherMovie << false;
    QTest::newRow("the pointer left the link") << HoverChange::PointerLeft << false;
    // clang-format on
}

// The process started while the pointer rests on a link plays that movie's click if the file is
// still the one it loaded; otherwise the play has a process of its own, and the one that waited
// goes.
void tst_MotorProcess::processStartedAtHoverServesTheSameFileOnly()
{
    QFETCH(HoverChange, change);
    QFETCH(bool, reused);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("leccion.swf"));
    const QDateTime modified = QDateTime::currentDateTime().addDays(-1);
    QVERIFY(writeDated(path, colourMovie(Qt::red, 2), modified));

    player::preparePlay(path, launcherEngines());
    QTRY_COMPARE_WITH_TIMEOUT(motorProcesses().size(), 1, 10000);
    const int waiting = motorProcesses().constFirst();
    QString played = path;
    switch (change) {
    case HoverChange::Nothing:
        break;
    case HoverChange::OtherSize:
        QVERIFY(writeDated(path, colourMovie(Qt::red, 3), modified));
        break;
    case HoverChange::OtherModification:
        QVERIFY(writeDated(path, colourMovie(Qt::red, 2), modified.addSecs(1)));
        break;
    case HoverChange::Replaced: {
        const QString replacement = folder.filePath(QStringLiteral("nueva.swf"));
        const QByteArray bytes = colourMovie(Qt::blue, 2);
        QCOMPARE(bytes.size(), QFileInfo(path).size());
        QVERIFY(writeDated(replacement, bytes, modified));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(replacement, path));
        break;
    }
    case HoverChange::OtherMovie:
        played = folder.filePath(QStringLiteral("copia.swf"));
        QVERIFY(writeDated(played, colourMovie(Qt::red, 2), modified));
        break;
    case HoverChange::PointerLeft:
        player::forgetPlay();
        QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 10000);
        break;
    }

    QWidget parent;
    playback::EngineFailure why;
    const std::unique_ptr<player::MotorEngine> engine =
        player::MotorEngine::open(&parent, QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor"), played, &why);
    QVERIFY(engine);
    QCOMPARE(engine->processId() == waiting, reused);
    // The process that waited and was not taken goes.
    QTRY_COMPARE_WITH_TIMEOUT(motorProcesses(), QList<int>{int(engine->processId())}, 10000);
}

void tst_MotorProcess::hostileMovieLeavesTheLauncherWell_data()
{
    QTest::addColumn<QByteArray>("movie");
    // clang-format off
    QTest::newRow("a sprite redefined to place itself") << fixtures::selfPlacingSprite();
    QTest::newRow("two sprites placing each other") << fixtures::spritesPlacingEachOther();
    QTest::newRow("a chain of 60 000 sprites") << fixtures::spriteChain(60000);
    QTest::newRow("100 000 empty clips each inside the last") << fixtures::nestedEmptyClips(100000);
    QTest::newRow("4 million empty frames (8 KiB compressed)") << fixtures::emptyFramesMovie(4'000'000);
    QTest::newRow("16 million empty frames (32 KiB compressed)") << fixtures::emptyFramesMovie(16'000'000);
    QTest::newRow("60 bitmaps of 4095 pixels a side") << fixtures::bitmapsMovie(60, {4095, 4095});
    QTest::newRow("a string of 32 M characters kept per frame") << fixtures::growingStringsMovie(25);
    QTest::newRow("a shape of 1 000 000 crossing edges") << fixtures::crossingEdgesMovie(1'000'000);
    // clang-format on
}

// Whatever the movie asks of an engine, the launcher's loop keeps answering while the process loads
// and plays it, and its memory stays its own: the player plays the movie or says in its place why
// it does not, and the next movie plays.
void tst_MotorProcess::hostileMovieLeavesTheLauncherWell()
{
    QFETCH(QByteArray, movie);
    const QString path = writeMovie(m_folder, QStringLiteral("hostil.swf"), movie);
    QVERIFY(!path.isEmpty());
    movie.clear();
    int answered = 0;
    qint64 slowestMs = 0;
    double added = 0;
    {
        // The suite's own process holds more than the launcher does (its fixtures, the test
        // library): what counts is what the play adds to it.
        const LoopProbe probe;
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, path, QSize(774, 608), [&] {
            QTRY_VERIFY_WITH_TIMEOUT((pictureOf(window) && pictureOf(window)->framesShown() > 0) ||
                                         showsFailure(window) ||
                                         window.findChild<QWidget *>(QStringLiteral("engineProcessArea")),
                                     30000);
            QTest::qWait(1000);
        });
        answered = probe.answered();
        slowestMs = probe.slowestMs();
        added = probe.addedMegabytes();
    }
    qInfo("loop answered %d calls, the slowest in %lld ms; memory grew by %.1f MB", answered, slowestMs, added);
    QVERIFY(answered > 0);
    // A bound on liveness, far above a turn of the loop: a launcher that waits on the movie misses it.
    QVERIFY2(slowestMs < 1000, qPrintable(QString::number(slowestMs)));
    QVERIFY2(added < 100, qPrintable(QString::number(added)));
    QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 15000);
    TfrmVideo next(nullptr, launcherEngines());
    int frames = 0;
    harness::playWhileShown(next, m_button, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(pictureOf(next) && pictureOf(next)->framesShown() > 0, 10000);
        frames = pictureOf(next)->framesShown();
    });
    QVERIFY(frames > 0);
}

int main(int argc, char **argv)
{
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        tst_MotorProcess suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_motorprocess.moc"
