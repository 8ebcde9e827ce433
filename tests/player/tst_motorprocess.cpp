#include "tests/playback/hostilefixtures.h"
#include "tests/playback/moviefixtures.h"
#include "tests/player/playerharness.h"
#include "tests/support/picturedifference.h"

#include "playback/moviefile.h"
#include "player/motor/motorpicture.h"
#include "player/motor/motorprocess.h"
#include "player/native/nativeview.h"
#include "player/tfrmvideo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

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

bool showsFailure(const QWidget &window)
{
    const auto *notice = window.findChild<QLabel *>(QStringLiteral("playerFailure"));
    return notice && notice->isVisible();
}

// Our engine's picture of the movie at that size, painted in this process.
QImage paintedHere(const QString &path, const QSize &size)
{
    player::NativeView view(nullptr, playback::loadMovieFile(path).movie);
    view.resize(size);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_MotorProcess final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void processPicturesTheMovieAndTakesItsInput();
    void processThatEndsOrHangsGivesTheNotice_data();
    void processThatEndsOrHangsGivesTheNotice();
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

// Whatever the movie asks of an engine, the launcher's loop keeps turning and its memory stays its
// own: the player plays the movie or says in its place why it does not, and the next movie plays.
void tst_MotorProcess::hostileMovieLeavesTheLauncherWell()
{
    QFETCH(QByteArray, movie);
    const QString path = writeMovie(m_folder, QStringLiteral("hostil.swf"), movie);
    QVERIFY(!path.isEmpty());
    movie.clear();
    int turns = 0;
    QTimer loop;
    connect(&loop, &QTimer::timeout, this, [&turns] { ++turns; });
    loop.start(20);
    bool answered = false;
    double added = 0;
    // The suite's own process holds more than the launcher does (its fixtures, the test library):
    // what counts is what the play adds to it.
    const double before = residentMegabytes();
    {
        TfrmVideo window(nullptr, launcherEngines());
        harness::playWhileShown(window, path, QSize(774, 608), [&] {
            const int turnsAtShow = turns;
            QTRY_VERIFY_WITH_TIMEOUT((pictureOf(window) && pictureOf(window)->framesShown() > 0) ||
                                         showsFailure(window) ||
                                         window.findChild<QWidget *>(QStringLiteral("engineProcessArea")),
                                     30000);
            QTest::qWait(1000);
            answered = turns > turnsAtShow;
            added = residentMegabytes() - before;
        });
    }
    QVERIFY(answered);
    QVERIFY2(added < 100, qPrintable(QString::number(added)));
    QTRY_VERIFY_WITH_TIMEOUT(motorProcesses().isEmpty(), 15000);
    TfrmVideo next(nullptr, launcherEngines());
    bool plays = false;
    harness::playWhileShown(next, m_button, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(pictureOf(next) && pictureOf(next)->framesShown() > 0, 10000);
        plays = true;
    });
    QVERIFY(plays);
}

int main(int argc, char **argv)
{
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        tst_MotorProcess suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_motorprocess.moc"
