/*
 * Plays movies in the real player window and checks what a user would see and hear. Most tests
 * hand playWhileShown a callback that runs while the modal window is up: it waits for the picture
 * or for the page's state, copies what it needs into locals, and the comparisons follow once the
 * window has closed. Page state is read by running script in the page, and facts about the
 * engine's processes come from /proc. The tests share the movie that initTestCase makes, and tests
 * that add files to its folder give them names of their own.
 */
#include "tests/player/playerharness.h"

#include "base/errors.h"
#include "playback/player.h"
#include "player/native/nativeview.h"
#include "player/ruffle/engineprocesses.h"
#include "player/ruffle/ruffleengine.h"
#include "player/ruffle/schemerequest.h"
#include "player/tfrmvideo.h"
#include "player/tshockwaveflash.h"
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <zlib.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace harness;

// Records the web addresses handed to the desktop's browser.
class BrowserSpy final : public QObject
{
    Q_OBJECT

public:
    // In order of arrival, which the test of new windows relies on.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, so it must remain a slot called open that takes one
    // QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class tst_VideoPlayer final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleIsTheCaptionInTheFormat_data();
    void titleIsTheCaptionInTheFormat();
    void windowTakesTheOuterSizeCentredAndClamped_data();
    void windowTakesTheOuterSizeCentredAndClamped();
    void windowOffersOnlyTheCloseButton();
    void movieStartsWithoutAClickInSpanish();
    void haltedMovieStandsStillAndResumes();
    void closingEndsTheModalLoop();
    void endOfTheMovieClosesNothing();
    void unplayableFileIsReportedAsDamaged_data();
    void unplayableFileIsReportedAsDamaged();
    void refusedFileIsReportedAsUnreadable_data();
    void refusedFileIsReportedAsUnreadable();
    void unreadableFileIsReportedToAUser();
    void enginePanelGivesWayToOurWords();
    void movieWithAPercentSignInItsNamePlays();
    void rendererHasAMemoryCeiling();
    void deadEngineIsReportedAndTheNextMovieStarts_data();
    void deadEngineIsReportedAndTheNextMovieStarts();
    void movieThatNeverArrivesIsReportedInThePlayer();
    void missingEngineFailsTheMovieBeforeItsWindowShows();
    void realMoviesLoadWithoutTheErrorPanel_data();
    void realMoviesLoadWithoutTheErrorPanel();
    void nothingPassesFromOnePlayToTheNext();
    void playerBuiltAheadPlaysTheMovieUnderItsOwnAddress_data();
    void playerBuiltAheadPlaysTheMovieUnderItsOwnAddress();
    void pageReadsOnlyTheMoviesFolder_data();
    void pageReadsOnlyTheMoviesFolder();
    void newWindowsGoToTheBrowserAndThePageStays();

private:
    QTemporaryDir m_folder;
    // Full path of the shared movie, set by initTestCase. Tests that need a broken or renamed
    // movie write another file, since those that follow play this one again.
    QString m_movie;
    // The suite checks the player around Ruffle: our own engine would take these video movies.
    const player::EngineSetup m_ruffle = engineSetup(ruffleHere());
};

void tst_VideoPlayer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_movie = makeMovie(m_folder.path(), QStringLiteral("Lección de prueba.swf"), QSize(768, 576), 3);
    // A skip in initTestCase skips the whole suite, which has nothing to play without this movie.
    if (m_movie.isEmpty())
        QSKIP("ffmpeg is not installed or cannot write SWF movies");
}

void tst_VideoPlayer::titleIsTheCaptionInTheFormat_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    // clang-format off
    QTest::newRow("accented caption") << QStringLiteral("Introducción al curso en videos")
                                      << QStringLiteral("Zafrel - Reproduciendo video \"Introducción al curso en videos\"");
    // The caption is text and not a format: its %s must reach the title as written.
    QTest::newRow("caption with a placeholder") << QStringLiteral("Lección %s")
                                                << QStringLiteral("Zafrel - Reproduciendo video \"Lección %s\"");
    // clang-format on
}

void tst_VideoPlayer::titleIsTheCaptionInTheFormat()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    TfrmVideo window(nullptr, m_ruffle);
    QString shownTitle;
    // The title is read while the window is up, because playing is what sets it from the caption.
    playWhileShown(
        window, m_movie, QSize(774, 608), [&] { shownTitle = window.windowTitle(); }, caption);
    QCOMPARE(shownTitle, title);
}

void tst_VideoPlayer::windowTakesTheOuterSizeCentredAndClamped_data()
{
    // On the offscreen screen of 800 x 800 pixels, whose windows get a frame of 2 pixels.
    QTest::addColumn<QSize>("outer");
    // Half of what the screen leaves over, on each axis: for 774 x 608 that is (800 - 774) / 2 =
    // 13 and (800 - 608) / 2 = 96.
    QTest::addColumn<QPoint>("position");
    // clang-format off
    QTest::newRow("774 x 608") << QSize(774, 608) << QPoint(13, 96);
    // An odd remainder loses its half: (800 - 773) / 2 is 13.5 and gives 13.
    QTest::newRow("773 x 588") << QSize(773, 588) << QPoint(13, 106);
    QTest::newRow("774 x 588") << QSize(774, 588) << QPoint(13, 106);
    // Both axes are odd here: 25 / 2 gives 12 and 191 / 2 gives 95.
    QTest::newRow("odd difference rounds toward zero") << QSize(775, 609) << QPoint(12, 95);
    // Centring would give (800 - 900) / 2 = -50, which is raised to 0 so that the title bar stays
    // on the screen.
    QTest::newRow("taller than the screen") << QSize(774, 900) << QPoint(13, 0);
    // The horizontal -50 becomes 0, while the height still centres at (800 - 500) / 2 = 150.
    QTest::newRow("wider than the screen") << QSize(900, 500) << QPoint(0, 150);
    // clang-format on
}

void tst_VideoPlayer::windowTakesTheOuterSizeCentredAndClamped()
{
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    // The expected positions hold for this screen alone, so another size fails here, with a clear
    // cause, and not in the arithmetic below.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    TfrmVideo window(nullptr, m_ruffle);
    QRect frame;
    QRect client;
    QRect control;
    playWhileShown(window, m_movie, outer, [&] {
        frame = window.frameGeometry();
        client = window.rect();
        control = window.findChild<TShockwaveFlash *>(QStringLiteral("ShockwaveFlash1"))->geometry();
    });
    // The size must equal the one asked for even when it exceeds the screen; only the position is
    // clamped.
    QCOMPARE(frame, QRect(position, outer));
    // The frame takes 2 pixels on each side, 4 on each axis, so 774 x 608 outside leaves 770 x 604
    // for the movie.
    QCOMPARE(client.size(), outer - QSize(4, 4));
    QCOMPARE(control, client);
}

void tst_VideoPlayer::windowOffersOnlyTheCloseButton()
{
    // The window is not shown: its flags and its size limits are already settled by the
    // constructor.
    TfrmVideo window(nullptr, m_ruffle);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // Equal limits are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

void tst_VideoPlayer::movieStartsWithoutAClickInSpanish()
{
    TfrmVideo window(nullptr, m_ruffle);
    QVariantMap state;
    QStringList menu;
    QString audio;
    bool changing = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        // The engine starts in processes of its own and needs time, so the picture is polled for
        // up to 15 seconds and the test goes on as soon as it appears.
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        changing = changesWithin(window, 1000);
        state = playerState(window);
        // A new AudioContext starts out suspended where the page's policy demands a user gesture.
        // The state is copied before close() can change it.
        audio =
            evaluate(pageOf(window),
                     QStringLiteral(
                         "const probe = new AudioContext(); const audioState = probe.state; probe.close(); audioState"))
                .toString();
        // The engine's context menu, opened the way a right click opens it.
        menu = evaluate(
                   pageOf(window),
                   QStringLiteral(
                       "const player = document.querySelector('ruffle-player');"
                       "player.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, clientX: 50, clientY: 50}));"
                       "[...player.shadowRoot.getElementById('context-menu').children].map(item => item.textContent)"))
                   .toStringList();
    });
    QVERIFY(changing);
    QCOMPARE(state.value(QStringLiteral("playing")).toBool(), true);
    // Sound plays without a click only when the page's audio starts running.
    QCOMPARE(audio, QStringLiteral("running"));
    // Only the start is compared, so both es and a regional form such as es-ES pass.
    QVERIFY(state.value(QStringLiteral("language")).toString().startsWith(QLatin1String("es")));
    // The language setting alone would not prove that the engine has Spanish texts; these entries
    // are read from the menu that it really builds.
    QVERIFY2(menu.contains(QStringLiteral("Reproducir")) && menu.contains(QStringLiteral("Rebobinar")) &&
                 menu.contains(QStringLiteral("Controles de volumen")),
             qPrintable(menu.join(QLatin1Char('|'))));
}

void tst_VideoPlayer::haltedMovieStandsStillAndResumes()
{
    TfrmVideo window(nullptr, m_ruffle);
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        auto *control = window.findChild<TShockwaveFlash *>(QStringLiteral("ShockwaveFlash1"));
        control->setProperty("Playing", false);
        // A frame already on its way may still arrive after the halt, so the check is repeated
        // until one full second passes without a change.
        QTRY_VERIFY_WITH_TIMEOUT(standsStillFor(window, 1000), 5000);
        // An empty window would stand still as well, so the movie's picture must still be there.
        QVERIFY(showsPattern(grabPlayer(window)));
        control->setProperty("Playing", true);
        QTRY_VERIFY_WITH_TIMEOUT(changesWithin(window, 500), 5000);
    });
}

void tst_VideoPlayer::closingEndsTheModalLoop()
{
    TfrmVideo window(nullptr, m_ruffle);
    bool closed = false;
    bool loopWentOn = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        // Closed here, as the user closes it; the harness closes it again after the check. A loop
        // that goes on after both is ended by the watchdog, which notes it.
        closed = window.close();
        // Tied to the window, so the timer is dropped when the window goes and fires only if the
        // loop is still running after 5 seconds.
        QTimer::singleShot(5000, &window, [&] {
            loopWentOn = true;
            window.done(QDialog::Accepted);
        });
    });
    QVERIFY(closed);
    QVERIFY(!loopWentOn);
    // Closing a dialog leaves Rejected, and the watchdog above ends it with Accepted, so the
    // result also tells which of them ended the loop.
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void tst_VideoPlayer::endOfTheMovieClosesNothing()
{
    TfrmVideo window(nullptr, m_ruffle);
    bool openAfterTheEnd = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        QElapsedTimer played;
        // Counting starts once the picture is visible, so the whole length measured from here runs
        // past the movie's last frame.
        played.start();
        const QVariantMap movie = playerState(window).value(QStringLiteral("metadata")).toMap();
        // Frames divided by frames per second, in milliseconds: 75 frames at 25 per second would
        // give 3000.
        const double lengthMs = 1000.0 * movie.value(QStringLiteral("numFrames")).toDouble() /
                                movie.value(QStringLiteral("frameRate")).toDouble();
        // Without metadata the division is 0 / 0, which gives NaN; a comparison with NaN is false,
        // so that case fails here too.
        QVERIFY2(lengthMs > 0, "the page knows the movie's length");
        // The engine reports no end of the movie: the window is watched until the movie's length
        // and a few frames more have played, and must not close on the way.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible() || double(played.elapsed()) > lengthMs + 500, 15000);
        // The wait above ends either when the window closes or when the time is up; this tells the
        // two apart.
        openAfterTheEnd = window.isVisible();
    });
    QVERIFY(openAfterTheEnd);
}

namespace {

// Lowest byte first, the order of the length field in an SWF header: 0x80000000 becomes 00 00 00
// 80.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char(value >> (8 * i)));
    return bytes;
}

// A compressed movie whose body is nothing but 2 GiB of zeros, as it claims; deflated in pieces.
QByteArray zlibBomb()
{
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray zeros(1 << 20, '\0');
    // The first 8 bytes of a CWS file, signature, version and length, are stored plain; the
    // compressed data starts after them.
    QByteArray out = QByteArray("CWS\x0a", 4) + littleEndian32(0x80000000u);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    // Pieces 0 to 2047 feed 1 MiB of zeros each, 2 GiB in all, from a single buffer. Piece 2048
    // brings no input and only finishes the stream.
    for (int piece = 0; piece <= 2048; ++piece) {
        const bool last = piece == 2048;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = last ? 0 : uInt(zeros.size());
        // A full output buffer means that deflate may have more to give, so it is called again
        // until it leaves room. Stopping earlier would leave input unread when the next piece
        // resets next_in.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// The most memory the page's renderer has held so far, in bytes.
qint64 rendererPeakMemory(const QWidget &window)
{
    // The file exists only while the renderer runs, so this has to be called with the window still
    // open.
    QFile status(QStringLiteral("/proc/%1/status").arg(pageOf(window)->renderProcessPid()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   2048 kB" loses its 6-character label and the padding; its first
    // word times 1024 gives 2097152 bytes. VmHWM is the peak of resident memory, so a spike that
    // has passed still counts.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    // No such line, or no readable file: the -1 fails the caller's check for more than 0 and is
    // not mistaken for a small peak.
    return -1;
}

// The words are written out here, so a change to the program's message has to be made in both
// places.
QString damagedText(const QString &name)
{
    return QStringLiteral("No fue posible reproducir el video \"%1\": el archivo está dañado o no es un video.")
        .arg(name);
}

// Compared character by character, including the carriage returns in the blank line.
QString unreadableText(const QString &name)
{
    return QStringLiteral("No fue posible leer el video \"%1\".\r\n\r\nEl archivo no es un archivo común de la carpeta "
                          "del curso o no hay permiso para leerlo.")
        .arg(name);
}

// What the player shows in the movie's place once it shows it, with the engine's account.
struct Outcome
{
    QString message;
    // Null as long as the engine itself has not failed. Since the player checks a movie first, a
    // bad file should not get as far as a panic.
    QVariant panic;
    // Stays 0 if the message never appeared and is -1 if /proc gave no figure; the memory check
    // accepts neither.
    qint64 rendererPeak = 0;
};

// Plays a file that is expected to fail and waits for the message. If none appears, the wait
// leaves only the callback and the empty Outcome is returned, so the caller's comparison fails as
// well.
Outcome playAndWatch(const QString &moviePath)
{
    TfrmVideo window(nullptr, engineSetup(ruffleHere()));
    Outcome outcome;
    playWhileShown(window, moviePath, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!playerState(window).value(QStringLiteral("message")).isNull(), 25000);
        // A moment more, in which a movie handed over after all would make the renderer grow.
        QTest::qWait(1000);
        const QVariantMap state = playerState(window);
        // Everything is collected while the window is open, since the page and its renderer may
        // not outlast it.
        outcome = {state.value(QStringLiteral("message")).toString(), state.value(QStringLiteral("panic")),
                   rendererPeakMemory(window)};
    });
    return outcome;
}

// The player's own processes of the web engine, and those of them that have died unreaped.
QList<int> engineChildren(bool deadOnly)
{
    QList<int> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A process can end between the listing and this open, and some entries of /proc are not
        // processes; both are passed over.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name stands in parentheses and may itself contain spaces or parentheses, so the
        // split begins 2 characters after the last one. From "812 (QtWebEngineProc) S 400" it gets
        // S as the state and 400 as the parent.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The kernel cuts process names to 15 characters, hence QtWebEngineProc. Only direct
        // children match: a renderer started by a helper process has that helper as its parent.
        if (!line.contains("(QtWebEngineProc)") || rest.size() < 2 || rest[1].toLongLong() != ::getpid())
            continue;
        // Z marks a process that has died but whose parent has not yet collected its exit status.
        if (!deadOnly || rest[0] == "Z")
            children.append(entry.toInt());
    }
    return children;
}

} // namespace

void tst_VideoPlayer::unplayableFileIsReportedAsDamaged_data()
{
    QTest::addColumn<QByteArray>("content");
    QFile movie(m_movie);
    QVERIFY(movie.open(QIODevice::ReadOnly));
    const QByteArray good = movie.readAll();
    // The explicit size keeps the zero bytes, at which a plain literal would end. The length field
    // 00 10 00 00 reads as 4096.
    QByteArray damaged("CWS\x0a\x00\x10\x00\x00", 8);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    QRandomGenerator noise(9);
    for (int i = 0; i < 2000; ++i)
        damaged.append(char(noise.bounded(256)));
    // clang-format off
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("compressed movie with damaged data") << damaged;
    QTest::newRow("not a movie") << QByteArray("<html><body>No soy un video</body></html>");
    // The header is whole and still declares the full length, which 100 bytes cannot hold.
    QTest::newRow("a movie truncated to 100 bytes") << good.left(100);
    // Only bytes 4 to 7, the length field, are replaced; signature, version and body remain those
    // of a good movie.
    QTest::newRow("a header claiming 4 GiB") << good.left(4) + littleEndian32(0xffffffffu) + good.mid(8);
    QTest::newRow("a zlib bomb claiming 2 GiB") << zlibBomb();
    // clang-format on
}

void tst_VideoPlayer::unplayableFileIsReportedAsDamaged()
{
    QFETCH(QByteArray, content);
    // Every row writes the same name, and opening for writing drops what the row before left in
    // it.
    QFile file(m_folder.filePath(QStringLiteral("roto.swf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const Outcome outcome = playAndWatch(file.fileName());
    QCOMPARE(outcome.message, damagedText(QStringLiteral("roto.swf")));
    // No panic means that the player's own check stopped the file, and not a failure inside the
    // engine.
    QVERIFY(outcome.panic.isNull());
    // The page alone; a movie inflating its claimed gigabytes would hold far more.
    QVERIFY2(outcome.rendererPeak > 0 && outcome.rendererPeak < (qint64(1) << 30),
             qPrintable(QString::number(outcome.rendererPeak)));
}

void tst_VideoPlayer::refusedFileIsReportedAsUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    // clang-format off
    QTest::newRow("a link out of the folder") << QStringLiteral("link");
    // Opening a pipe for reading normally blocks until someone writes to it. Nobody does here, so
    // a player that simply opened the file would hang instead of reporting it.
    QTest::newRow("a pipe") << QStringLiteral("pipe");
    // clang-format on
}

void tst_VideoPlayer::refusedFileIsReportedAsUnreadable()
{
    QFETCH(QString, kind);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("curso")));
    // The file outside is a good movie, so the link can be refused only for where it leads.
    QVERIFY(QFile::copy(m_movie, root.filePath(QStringLiteral("fuera.swf"))));
    const QString movie = root.filePath(QStringLiteral("curso/leccion.swf"));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(root.filePath(QStringLiteral("fuera.swf")), movie));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(movie).constData(), 0644), 0);

    const Outcome outcome = playAndWatch(movie);
    QCOMPARE(outcome.message, unreadableText(QStringLiteral("leccion.swf")));
    QVERIFY(outcome.panic.isNull());
}

void tst_VideoPlayer::unreadableFileIsReportedToAUser()
{
    // Whoever runs as root may read any file; the case runs again as an ordinary user.
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        QTemporaryDir home;
        // QTemporaryDir makes a folder that its owner alone may enter; the other user needs to
        // write its home here.
        QVERIFY(::chmod(QFile::encodeName(home.path()).constData(), 0777) == 0);
        QProcess user;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        // This folder belongs to the user running the suite, and the ordinary user could not use
        // it.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        user.setProcessEnvironment(environment);
        // Starts this same program for this one test. initTestCase runs there again and makes a
        // movie of its own, and since that process is not root it goes past this branch instead of
        // starting another.
        user.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                             QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                             QStringLiteral("unreadableFileIsReportedToAUser")});
        QVERIFY(user.waitForFinished(120000));
        // Both are needed, as a crash leaves no meaningful exit code. The inner run's output
        // becomes the failure text.
        QVERIFY2(user.exitStatus() == QProcess::NormalExit && user.exitCode() == 0, user.readAll().constData());
        return;
    }
    QTemporaryDir root;
    const QString movie = root.filePath(QStringLiteral("privado.swf"));
    QVERIFY(QFile::copy(m_movie, movie));
    // The permissions go after the copy is made. Mode 0 shuts out the owner too, yet the folder
    // can still be cleaned up, because deleting a file depends on its folder's permissions.
    QVERIFY(::chmod(QFile::encodeName(movie).constData(), 0) == 0);
    const Outcome outcome = playAndWatch(movie);
    QCOMPARE(outcome.message, unreadableText(QStringLiteral("privado.swf")));
    QVERIFY(outcome.panic.isNull());
}

void tst_VideoPlayer::enginePanelGivesWayToOurWords()
{
    // A movie the engine fails on after the player has checked it: its address is not served.
    TfrmVideo window(nullptr, m_ruffle);
    QVariantMap state;
    QVariant players;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QWebEnginePage *page = pageOf(window);
        // Asks the page directly for a file that does not exist, which skips the player's check,
        // and passes short words so that the message can be traced to this call.
        evaluate(page, QStringLiteral("zafrelHost.load({url: 'zafrel://app/movie/no-existe.swf', splashScreen: false},"
                                      "{notResponding: 'no responde', damaged: 'dañado'}, 20000)"));
        // Waits for the engine's own failure and not just for a message, so the replacement of its
        // panel is what gets tested.
        QTRY_VERIFY_WITH_TIMEOUT(!playerState(window).value(QStringLiteral("panic")).isNull(), 15000);
        state = playerState(window);
        players = evaluate(page, QStringLiteral("document.querySelectorAll('ruffle-player, a').length"));
    });
    QCOMPARE(state.value(QStringLiteral("message")).toString(), QStringLiteral("dañado"));
    // The engine's panel, with its links to the engine's sites, went with its player.
    QCOMPARE(players.toInt(), 0);
}

void tst_VideoPlayer::movieWithAPercentSignInItsNamePlays()
{
    // The percent sign is followed by a space, which is no valid escape; the movie plays only if
    // the address carries the sign as %25 and it is decoded once.
    const QString movie = m_folder.filePath(QStringLiteral("Avance 100% listo.swf"));
    QVERIFY(QFile::copy(m_movie, movie));
    TfrmVideo window(nullptr, m_ruffle);
    QVariantMap state;
    playWhileShown(window, movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        state = playerState(window);
    });
    QVERIFY(state.value(QStringLiteral("message")).isNull());
    QVERIFY(state.value(QStringLiteral("loaded")).toBool());
}

void tst_VideoPlayer::rendererHasAMemoryCeiling()
{
    TfrmVideo window(nullptr, m_ruffle);
    QByteArray limits;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        QFile file(QStringLiteral("/proc/%1/limits").arg(pageOf(window)->renderProcessPid()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        limits = file.readAll();
    });
    QByteArrayList dataLimit;
    // The label "Max data size" takes 13 characters; what follows is the soft limit, the hard
    // limit and the unit.
    for (const QByteArray &line : limits.split('\n'))
        if (line.startsWith("Max data size"))
            dataLimit = line.mid(13).simplified().split(' ');
    const QByteArray ceiling = QByteArray::number(player::rendererMemoryCeiling);
    // Both limits must equal the ceiling: with a higher hard limit the process could raise its own
    // soft limit again. If the line was not found, the list is empty and the comparison fails.
    QCOMPARE(dataLimit.mid(0, 2), (QByteArrayList{ceiling, ceiling}));
}

void tst_VideoPlayer::deadEngineIsReportedAndTheNextMovieStarts_data()
{
    QTest::addColumn<bool>("helpersToo");
    // clang-format off
    QTest::newRow("the renderer") << false;
    QTest::newRow("the renderer and the helper processes") << true;
    // clang-format on
}

void tst_VideoPlayer::deadEngineIsReportedAndTheNextMovieStarts()
{
    QFETCH(bool, helpersToo);
    if (helpersToo && ::geteuid() != 0)
        QSKIP("a sandboxed web engine starts its renderers from a helper process that cannot be replaced");
    {
        TfrmVideo window(nullptr, m_ruffle);
        QString shown;
        playWhileShown(window, m_movie, QSize(774, 608), [&] {
            QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
            const qint64 renderer = pageOf(window)->renderProcessPid();
            // kill() with 0 would signal this program's whole process group, and with -1 nearly
            // every process it may reach, so the number is checked first.
            QVERIFY(renderer > 0);
            if (helpersToo)
                for (const int helper : engineChildren(false))
                    ::kill(helper, SIGKILL);
            ::kill(pid_t(renderer), SIGKILL);
            // A label of the window and not of the page, because the page can show nothing once
            // its renderer is dead. It exists before any failure and only becomes visible then.
            const auto *failure = window.findChild<QLabel *>(QStringLiteral("playerFailure"));
            QVERIFY(failure);
            QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), 10000);
            shown = failure->text();
        });
        QCOMPARE(shown, QStringLiteral("El video se detuvo porque falló el reproductor de video."));
        QVERIFY(!window.isVisible());
    }
    // The first window has been destroyed at the end of its block, so this one has to get a
    // working engine after the crash.
    TfrmVideo next(nullptr, m_ruffle);
    bool plays = false;
    playWhileShown(next, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(next)), 15000);
        plays = true;
    });
    QVERIFY(plays);
    // Children that died must also be collected and not linger as zombies. That can happen a
    // little later, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(engineChildren(true), QList<int>(), 5000);
}

void tst_VideoPlayer::movieThatNeverArrivesIsReportedInThePlayer()
{
    TfrmVideo window(nullptr, m_ruffle);
    QString shown;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        // The page's fetch is wrapped so that only nunca.swf gets a promise that never settles;
        // other requests go through as before. The last argument of load cuts the wait to 300
        // milliseconds.
        QWebEnginePage *page = pageOf(window);
        // A request for the movie that is never answered, and a short wait for it.
        evaluate(page,
                 QStringLiteral("const answered = window.fetch;"
                                "window.fetch = (input, init) => new Request(input, init).url.endsWith('/nunca.swf')"
                                "    ? new Promise(() => {}) : answered(input, init);"
                                "zafrelHost.load({url: 'zafrel://app/movie/nunca.swf', splashScreen: false},"
                                "                {notResponding: 'El video no responde.', damaged: 'dañado'}, 300)"));
        QTRY_VERIFY_WITH_TIMEOUT(playerState(window).value(QStringLiteral("timedOut")).toBool(), 10000);
        // Read from the page's message element, so it is the text on display that is compared and
        // not just the recorded state.
        shown = evaluate(page, QStringLiteral("document.getElementById('message').textContent")).toString();
    });
    QCOMPARE(shown, QStringLiteral("El video no responde."));
}

// Ruffle starts only for a movie it must play, so its missing files fail that movie, before its
// window shows.
void tst_VideoPlayer::missingEngineFailsTheMovieBeforeItsWindowShows()
{
    QTemporaryDir emptyFolder;
    QString message;
    try {
        TfrmVideo window(nullptr, engineSetup(ruffleHere(emptyFolder.path())));
        // Called directly and not through playWhileShown, since the error has to come before there
        // is a window to watch.
        window.Reproducir(QStringLiteral("Lección de prueba"), m_movie, 774, 608);
    } catch (const Error &error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("No fue posible iniciar el reproductor de video.")),
             qPrintable(message));
    // The folder in the message tells the user where the engine was looked for.
    QVERIFY(message.contains(emptyFolder.path()));
    for (const QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

void tst_VideoPlayer::realMoviesLoadWithoutTheErrorPanel_data()
{
    QTest::addColumn<QString>("file");
    // clang-format off
    QTest::newRow("narrated screen recording with unknown tags") << QStringLiteral("andes__andes.intro.try11.swf");
    QTest::newRow("embedded H.263 video") << QStringLiteral("eyeblink__video.swf");
    QTest::newRow("ActionScript 3") << QStringLiteral("mjcivics__02_02_03_rap.swf");
    QTest::newRow("ActionScript 2 with buttons") << QStringLiteral("wayne-dalton__main.swf");
    QTest::newRow("stage size in pixels") << QStringLiteral("foobar__demo.swf");
    QTest::newRow("declared length one byte short") << QStringLiteral("shibu__video.swf");
    // clang-format on
}

void tst_VideoPlayer::realMoviesLoadWithoutTheErrorPanel()
{
    QFETCH(QString, file);
    // The build defines ZAFREL_CORPUS_DIR as a string literal, which also lets it be joined to the
    // skip message below.
    const QString path = QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(file);
    if (!QFileInfo::exists(path))
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    TfrmVideo window(nullptr, m_ruffle);
    QVariantMap state;
    bool playedNatively = false;
    playWhileShown(
        window, path, QSize(774, 608),
        [&] {
            // The movies the native engine plays have no page to ask.
            if (const auto *view = window.findChild<player::NativeView *>()) {
                QTRY_VERIFY_WITH_TIMEOUT(view->moviePlayer().framesShown() > 2, 5000);
                QVERIFY(view->scriptMessage().isEmpty());
                // The return that follows leaves only the callback; this flag tells the test that
                // there is no page state to compare.
                playedNatively = true;
                return;
            }
            // Loading and playing have separate limits, so a failure shows whether the movie did
            // not arrive or did not start.
            QTRY_VERIFY_WITH_TIMEOUT(playerState(window).value(QStringLiteral("loaded")).toBool(), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(playerState(window).value(QStringLiteral("playing")).toBool(), 5000);
            state = playerState(window);
        },
        QFileInfo(file).completeBaseName());
    if (playedNatively)
        return;
    QVERIFY(state.value(QStringLiteral("panic")).isNull());
}

void tst_VideoPlayer::nothingPassesFromOnePlayToTheNext()
{
    QVariant stored;
    {
        TfrmVideo first(nullptr, m_ruffle);
        playWhileShown(first, m_movie, QSize(774, 608),
                       [&] { evaluate(pageOf(first), QStringLiteral("localStorage.setItem('huella', 'primera')")); });
        // An off-the-record profile keeps its storage in memory, so the mark set above should go
        // with the first window.
        QVERIFY(pageOf(first)->profile()->isOffTheRecord());
    }
    TfrmVideo second(nullptr, m_ruffle);
    playWhileShown(second, m_movie, QSize(774, 608),
                   [&] { stored = evaluate(pageOf(second), QStringLiteral("localStorage.getItem('huella')")); });
    // getItem gives null for a key that was never set, which arrives here as a null QVariant.
    QVERIFY(stored.isNull());
}

void tst_VideoPlayer::playerBuiltAheadPlaysTheMovieUnderItsOwnAddress_data()
{
    QTest::addColumn<bool>("haltedUntilLoaded");
    QTest::newRow("played as it arrives") << false;
    // The built player runs until its movie is there: the movie must still wait for play.
    QTest::newRow("halted until it has arrived") << true;
}

// The engine builds its player as soon as it has the settings, before any movie is named; the movie
// it is then given is still the one that knows its own address, as it would loaded afresh.
void tst_VideoPlayer::playerBuiltAheadPlaysTheMovieUnderItsOwnAddress()
{
    QFETCH(bool, haltedUntilLoaded);
    // Frame 1 opens the movie's own address (_url) in a new window.
    constexpr quint8 getVariable = 0x1C;
    constexpr quint8 getUrl2 = 0x9A;
    swf::ActionWriter script;
    // Pushes the name _url, replaces it by its value, pushes the target window and opens the
    // address. The stop then holds the movie, so the address is opened once and not again on every
    // loop.
    script.pushString(QStringLiteral("_url"))
        .simple(getVariable)
        .pushString(QStringLiteral("_blank"))
        .record(getUrl2, QByteArray(1, '\0'))
        .stop()
        .end();
    const QString moviePath = m_folder.filePath(QStringLiteral("propia.swf"));
    QFile movie(moviePath);
    QVERIFY(movie.open(QIODevice::WriteOnly));
    movie.write(swf::MovieWriter().doAction(script.data()).showFrame().movie());
    movie.close();

    // A bare widget stands in for the window, so that the test itself decides when settings, movie
    // and play reach the engine.
    QWidget area;
    auto *layout = new QVBoxLayout(&area);
    player::RuffleEngine engine(&area, harness::engineFolder());
    layout->addWidget(engine.widget());
    area.show();
    QWebEnginePage *page = pageOf(area);
    // Installed before the settings arrive, so the log has the engine's first requests. fetch
    // still serves them, while window.open only records. The closing 0 gives evaluate a plain
    // value in place of a function.
    evaluate(page, QStringLiteral("window.asked = []; const served = window.fetch;"
                                  "window.fetch = (input, init) => {"
                                  "    asked.push(new Request(input, init).url); return served(input, init); };"
                                  "window.opened = []; window.open = url => { opened.push(url); return null; }; 0"));
    engine.takeSettings(player::settingsFrom(player::parseControlData(player::storedControlData())));
    // Built: its engine is there and it waits for its movie.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("asked.some(url => url.includes('.wasm')) && "
                                                           "asked.length > 1"))
                                 .toBool(),
                             20000);
    // Halted before the movie is named, so nothing can start it ahead of the play() below.
    engine.halt();
    engine.setMovie(moviePath);
    // In this row the movie has fully arrived, yet frame 1 must not have run and so no address was
    // opened. In the other row play() follows at once, while the movie may still be on its way.
    if (haltedUntilLoaded) {
        QTRY_VERIFY_WITH_TIMEOUT(playerState(area).value(QStringLiteral("loaded")).toBool(), 15000);
        QCOMPARE(playerState(area).value(QStringLiteral("playing")).toBool(), false);
        QCOMPARE(evaluate(page, QStringLiteral("opened.length")).toInt(), 0);
    }
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("opened.length")).toInt(), 1, 15000);
    // The movie reports the address that movieUrl builds for its path, fully encoded, and not one
    // belonging to the player that was built before it.
    QCOMPARE(evaluate(page, QStringLiteral("opened[0]")).toString(),
             player::movieUrl(moviePath).toString(QUrl::FullyEncoded));
    QCOMPARE(playerState(area).value(QStringLiteral("loaded")).toBool(), true);
}

void tst_VideoPlayer::pageReadsOnlyTheMoviesFolder_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("served");
    // clang-format off
    QTest::newRow("a file beside the movie") << QStringLiteral("zafrel://app/movie/vecino.txt") << true;
    // It holds the same text as vecino.txt, which is served, so the refusal comes from a .swf name
    // on a file that is no movie.
    QTest::newRow("a movie beside it that cannot be one") << QStringLiteral("zafrel://app/movie/roto.swf") << false;
    QTest::newRow("the folder above") << QStringLiteral("zafrel://app/movie/..%2Fsecreto.txt") << false;
    QTest::newRow("an engine file off the list") << QStringLiteral("zafrel://app/ruffle/LICENSE_MIT") << false;
    QTest::newRow("a local file") << QStringLiteral("file:///etc/hostname") << false;
    // clang-format on
}

void tst_VideoPlayer::pageReadsOnlyTheMoviesFolder()
{
    QFETCH(QString, address);
    QFETCH(bool, served);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("curso")));
    QFile::copy(m_movie, root.filePath(QStringLiteral("curso/leccion.swf")));
    // All three hold the same text, secreto.txt above the folder included, so a wrongly served
    // file would show up as served.
    for (const QString &name :
         {QStringLiteral("curso/vecino.txt"), QStringLiteral("curso/roto.swf"), QStringLiteral("secreto.txt")}) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("contenido");
    }

    TfrmVideo window(nullptr, m_ruffle);
    QString outcome;
    playWhileShown(window, root.filePath(QStringLiteral("curso/leccion.swf")), QSize(774, 608), [&] {
        QWebEnginePage *page = pageOf(window);
        // evaluate returns before the fetch has settled, so the result is left in window.outcome
        // and polled for. The prefix keeps a served file apart from a refusal whatever it
        // contains.
        evaluate(page, QStringLiteral("window.outcome = null; fetch('%1').then(r => r.text())"
                                      ".then(t => window.outcome = 'served:' + t, () => window.outcome = 'refused')")
                           .arg(address));
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate(page, QStringLiteral("window.outcome")).isNull(), 10000);
        outcome = evaluate(page, QStringLiteral("window.outcome")).toString();
    });
    QCOMPARE(outcome, served ? QStringLiteral("served:contenido") : QStringLiteral("refused"));
}

void tst_VideoPlayer::newWindowsGoToTheBrowserAndThePageStays()
{
    BrowserSpy browser;
    // Takes over https addresses for the whole process, so nothing opens in a real browser while
    // the test runs.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    TfrmVideo window(nullptr, m_ruffle);
    QUrl pageAfter;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QWebEnginePage *page = pageOf(window);
        // The engine's own sites first: once the later address has arrived, they would have too.
        for (const char *site : {"https://ruffle.rs/", "https://github.com/ruffle-rs/ruffle/issues/new"})
            evaluate(page, QStringLiteral("window.open('%1', '_blank')").arg(QLatin1String(site)));
        evaluate(page, QStringLiteral("window.open('https://www.zafrel.example/ayuda', '_blank')"));
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, 10000);
        // Tries to lead the page itself away, unlike the calls above that ask for a new window.
        evaluate(page, QStringLiteral("location.assign('https://www.zafrel.example/otra')"));
        // A navigation that stays away gives no signal to wait for, so it gets half a second to
        // happen before the address is read.
        QTest::qWait(500);
        pageAfter = page->url();
        QCOMPARE(evaluate(page, QStringLiteral("document.fullscreenEnabled")).toBool(), false);
    });
    // Done before the spy leaves its scope. The checks above return only from the callback, so a
    // failure there does not skip this line.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The first to arrive is the movie's own address: the engine's, asked for before it, never came.
    QCOMPARE(browser.opened.value(0), QUrl(QStringLiteral("https://www.zafrel.example/ayuda")));
    // Covers addresses that came after the first, such as one from the attempt to navigate.
    for (const QUrl &opened : browser.opened)
        QCOMPARE(opened.host(), QStringLiteral("www.zafrel.example"));
    QCOMPARE(pageAfter, player::pageUrl());
}

int main(int argc, char **argv)
{
    // The suite is built inside the callback, so m_ruffle and the temporary folder are set up only
    // once runSuite calls it.
    return runSuite(argc, argv, [](int count, char **arguments) {
        tst_VideoPlayer suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_videoplayer.moc"
