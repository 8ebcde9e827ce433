#include "tests/player/playerharness.h"

#include "base/errors.h"
#include "player/enginefiles.h"
#include "player/schemerequest.h"
#include "player/tfrmvideo.h"
#include "player/tshockwaveflash.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace harness;

// Records the web addresses handed to the desktop's browser.
class BrowserSpy final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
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
    void escapeAndEnterLeaveTheWindowOpen_data();
    void escapeAndEnterLeaveTheWindowOpen();
    void closingEndsTheModalLoop();
    void endOfTheMovieClosesNothing();
    void unplayableFileShowsTheEnginePanel_data();
    void unplayableFileShowsTheEnginePanel();
    void movieThatNeverArrivesIsReportedInThePlayer();
    void missingEngineFailsTheWindowsCreation();
    void realMoviesLoadWithoutTheErrorPanel_data();
    void realMoviesLoadWithoutTheErrorPanel();
    void nothingPassesFromOnePlayToTheNext();
    void pageReadsOnlyTheMoviesFolder_data();
    void pageReadsOnlyTheMoviesFolder();
    void newWindowsGoToTheBrowserAndThePageStays();

private:
    QTemporaryDir m_folder;
    QString m_movie;
};

void tst_VideoPlayer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_movie = makeMovie(m_folder.path(), QStringLiteral("Lección de prueba.swf"), QSize(768, 576), 3);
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
    QTest::newRow("caption with a placeholder") << QStringLiteral("Lección %s")
                                                << QStringLiteral("Zafrel - Reproduciendo video \"Lección %s\"");
    // clang-format on
}

void tst_VideoPlayer::titleIsTheCaptionInTheFormat()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    TfrmVideo window(nullptr);
    QString shownTitle;
    playWhileShown(
        window, m_movie, QSize(774, 608), [&] { shownTitle = window.windowTitle(); }, caption);
    QCOMPARE(shownTitle, title);
}

void tst_VideoPlayer::windowTakesTheOuterSizeCentredAndClamped_data()
{
    // On the offscreen screen of 800 x 800 pixels, whose windows get a frame of 2 pixels.
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    // clang-format off
    QTest::newRow("774 x 608") << QSize(774, 608) << QPoint(13, 96);
    QTest::newRow("773 x 588") << QSize(773, 588) << QPoint(13, 106);
    QTest::newRow("774 x 588") << QSize(774, 588) << QPoint(13, 106);
    QTest::newRow("odd difference rounds toward zero") << QSize(775, 609) << QPoint(12, 95);
    QTest::newRow("taller than the screen") << QSize(774, 900) << QPoint(13, 0);
    QTest::newRow("wider than the screen") << QSize(900, 500) << QPoint(0, 150);
    // clang-format on
}

void tst_VideoPlayer::windowTakesTheOuterSizeCentredAndClamped()
{
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    TfrmVideo window(nullptr);
    QRect frame;
    QRect client;
    QRect control;
    playWhileShown(window, m_movie, outer, [&] {
        frame = window.frameGeometry();
        client = window.rect();
        control = window.findChild<TShockwaveFlash *>(QStringLiteral("ShockwaveFlash1"))->geometry();
    });
    QCOMPARE(frame, QRect(position, outer));
    QCOMPARE(client.size(), outer - QSize(4, 4));
    QCOMPARE(control, client);
}

void tst_VideoPlayer::windowOffersOnlyTheCloseButton()
{
    TfrmVideo window(nullptr);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

void tst_VideoPlayer::movieStartsWithoutAClickInSpanish()
{
    TfrmVideo window(nullptr);
    QVariantMap state;
    QStringList menu;
    QString audio;
    bool changing = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        changing = changesWithin(window, 1000);
        state = playerState(window);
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
    QVERIFY(state.value(QStringLiteral("language")).toString().startsWith(QLatin1String("es")));
    QVERIFY2(menu.contains(QStringLiteral("Reproducir")) && menu.contains(QStringLiteral("Rebobinar")) &&
                 menu.contains(QStringLiteral("Controles de volumen")),
             qPrintable(menu.join(QLatin1Char('|'))));
}

void tst_VideoPlayer::haltedMovieStandsStillAndResumes()
{
    TfrmVideo window(nullptr);
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        auto *control = window.findChild<TShockwaveFlash *>(QStringLiteral("ShockwaveFlash1"));
        control->setProperty("Playing", false);
        QTRY_VERIFY_WITH_TIMEOUT(standsStillFor(window, 1000), 5000);
        QVERIFY(showsPattern(grabPlayer(window)));
        control->setProperty("Playing", true);
        QTRY_VERIFY_WITH_TIMEOUT(changesWithin(window, 500), 5000);
    });
}

void tst_VideoPlayer::escapeAndEnterLeaveTheWindowOpen_data()
{
    QTest::addColumn<Qt::Key>("key");
    // clang-format off
    QTest::newRow("Escape") << Qt::Key_Escape;
    QTest::newRow("Enter") << Qt::Key_Enter;
    QTest::newRow("Return") << Qt::Key_Return;
    // clang-format on
}

void tst_VideoPlayer::escapeAndEnterLeaveTheWindowOpen()
{
    QFETCH(Qt::Key, key);
    TfrmVideo window(nullptr);
    bool stayedOpen = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        QTest::keyClick(&window, key);
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClick(focused, key);
        QTest::qWait(200);
        stayedOpen = window.isVisible();
    });
    QVERIFY(stayedOpen);
}

void tst_VideoPlayer::closingEndsTheModalLoop()
{
    TfrmVideo window(nullptr);
    bool closed = false;
    bool loopWentOn = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        // Closed here, as the user closes it; the harness closes it again after the check. A loop
        // that goes on after both is ended by the watchdog, which notes it.
        closed = window.close();
        QTimer::singleShot(5000, &window, [&] {
            loopWentOn = true;
            window.done(QDialog::Accepted);
        });
    });
    QVERIFY(closed);
    QVERIFY(!loopWentOn);
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void tst_VideoPlayer::endOfTheMovieClosesNothing()
{
    TfrmVideo window(nullptr);
    bool openAfterTheEnd = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        QElapsedTimer played;
        played.start();
        const QVariantMap movie = playerState(window).value(QStringLiteral("metadata")).toMap();
        const double lengthMs = 1000.0 * movie.value(QStringLiteral("numFrames")).toDouble() /
                                movie.value(QStringLiteral("frameRate")).toDouble();
        QVERIFY2(lengthMs > 0, "the page knows the movie's length");
        // The engine reports no end of the movie: the window is watched until the movie's length
        // and a few frames more have played, and must not close on the way.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible() || double(played.elapsed()) > lengthMs + 500, 15000);
        openAfterTheEnd = window.isVisible();
    });
    QVERIFY(openAfterTheEnd);
}

void tst_VideoPlayer::unplayableFileShowsTheEnginePanel_data()
{
    QTest::addColumn<QByteArray>("content");
    // clang-format off
    QTest::newRow("empty file") << QByteArray();
    // clang-format on
    QByteArray damaged("CWS\x0a\x00\x10\x00\x00", 8);
    QRandomGenerator noise(9);
    for (int i = 0; i < 2000; ++i)
        damaged.append(char(noise.bounded(256)));
    // clang-format off
    QTest::newRow("compressed movie with damaged data") << damaged;
    QTest::newRow("not a movie") << QByteArray("<html><body>No soy un video</body></html>");
    // clang-format on
}

void tst_VideoPlayer::unplayableFileShowsTheEnginePanel()
{
    QFETCH(QByteArray, content);
    QFile file(m_folder.filePath(QStringLiteral("roto.swf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    TfrmVideo window(nullptr);
    QString panel;
    bool openWithThePanel = false;
    playWhileShown(window, file.fileName(), QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!playerState(window).value(QStringLiteral("panic")).isNull(), 15000);
        panel = playerState(window).value(QStringLiteral("panic")).toString();
        // The panel is the report: the window stays open for the user to read it.
        openWithThePanel = window.isVisible();
    });
    QCOMPARE(panel, QStringLiteral("Algo salió mal :("));
    QVERIFY(openWithThePanel);
}

void tst_VideoPlayer::movieThatNeverArrivesIsReportedInThePlayer()
{
    TfrmVideo window(nullptr);
    QString shown;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QWebEnginePage *page = pageOf(window);
        // A request for the movie that is never answered, and a short wait for it.
        evaluate(page,
                 QStringLiteral("const answered = window.fetch;"
                                "window.fetch = (input, init) => new Request(input, init).url.endsWith('/nunca.swf')"
                                "    ? new Promise(() => {}) : answered(input, init);"
                                "zafrelHost.load({url: 'zafrel://app/movie/nunca.swf', splashScreen: false},"
                                "                'El video no responde.', 300)"));
        QTRY_VERIFY_WITH_TIMEOUT(playerState(window).value(QStringLiteral("timedOut")).toBool(), 10000);
        shown = evaluate(page, QStringLiteral("document.getElementById('not-responding').textContent")).toString();
    });
    QCOMPARE(shown, QStringLiteral("El video no responde."));
}

void tst_VideoPlayer::missingEngineFailsTheWindowsCreation()
{
    QTemporaryDir emptyFolder;
    player::setEngineFolder(emptyFolder.path());
    QString message;
    try {
        TfrmVideo window(nullptr);
    } catch (const Error &error) {
        message = error.message();
    }
    player::setEngineFolder(QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"));
    QVERIFY2(message.startsWith(QStringLiteral("No fue posible iniciar el reproductor de video.")),
             qPrintable(message));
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
    const QString path = QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(file);
    if (!QFileInfo::exists(path))
        QSKIP("the corpus of real movies is not here");
    TfrmVideo window(nullptr);
    QVariantMap state;
    playWhileShown(
        window, path, QSize(774, 608),
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(playerState(window).value(QStringLiteral("loaded")).toBool(), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(playerState(window).value(QStringLiteral("playing")).toBool(), 5000);
            state = playerState(window);
        },
        QFileInfo(file).completeBaseName());
    QVERIFY(state.value(QStringLiteral("panic")).isNull());
}

void tst_VideoPlayer::nothingPassesFromOnePlayToTheNext()
{
    QVariant stored;
    {
        TfrmVideo first(nullptr);
        playWhileShown(first, m_movie, QSize(774, 608),
                       [&] { evaluate(pageOf(first), QStringLiteral("localStorage.setItem('huella', 'primera')")); });
        QVERIFY(pageOf(first)->profile()->isOffTheRecord());
    }
    TfrmVideo second(nullptr);
    playWhileShown(second, m_movie, QSize(774, 608),
                   [&] { stored = evaluate(pageOf(second), QStringLiteral("localStorage.getItem('huella')")); });
    QVERIFY(stored.isNull());
}

void tst_VideoPlayer::pageReadsOnlyTheMoviesFolder_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("served");
    // clang-format off
    QTest::newRow("a file beside the movie") << QStringLiteral("zafrel://app/movie/vecino.txt") << true;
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
    for (const QString &name : {QStringLiteral("curso/vecino.txt"), QStringLiteral("secreto.txt")}) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("contenido");
    }

    TfrmVideo window(nullptr);
    QString outcome;
    playWhileShown(window, root.filePath(QStringLiteral("curso/leccion.swf")), QSize(774, 608), [&] {
        QWebEnginePage *page = pageOf(window);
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
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    TfrmVideo window(nullptr);
    QUrl pageAfter;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QWebEnginePage *page = pageOf(window);
        evaluate(page, QStringLiteral("window.open('https://www.zafrel.example/ayuda', '_blank')"));
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, 10000);
        evaluate(page, QStringLiteral("location.assign('https://www.zafrel.example/otra')"));
        QTest::qWait(500);
        pageAfter = page->url();
        QCOMPARE(evaluate(page, QStringLiteral("document.fullscreenEnabled")).toBool(), false);
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened.value(0), QUrl(QStringLiteral("https://www.zafrel.example/ayuda")));
    QCOMPARE(pageAfter, player::pageUrl());
}

int main(int argc, char **argv)
{
    return runSuite(argc, argv, [](int count, char **arguments) {
        tst_VideoPlayer suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_videoplayer.moc"
