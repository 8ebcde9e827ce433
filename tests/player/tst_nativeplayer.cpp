/*
 * Runs the TfrmVideo window on movies written into a temporary folder and checks which engine
 * shows them, what is drawn and what the menu does. harness::playWhileShown takes a movie and a
 * lambda that looks at the window while it is shown; whether a NativeView or a QWebEngineView is
 * among the window's children tells which engine plays. A check macro leaves only the lambda it
 * stands in, so results are carried out in locals of the test and compared after it. One test
 * drives a NativeView without the window.
 */
#include "tests/playback/moviefixtures.h"
#include "tests/playback/soundfixtures.h"
#include "tests/player/playerharness.h"

#include "playback/movie.h"
#include "playback/moviefile.h"
#include "player/native/nativeengine.h"
#include "player/native/nativeview.h"
#include "player/tfrmvideo.h"
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Three frames of one colour each, filling the stage; the last one stops the movie.
const QColor frameColours[] = {Qt::red, Qt::green, Qt::blue};

// Each frame puts a new colour at depth 1: the first places shape 1, the next two replace it by
// shapes 2 and 3. Without the stop on the third frame the movie would start over, and tests that
// wait for blue would see it only in passing.
QByteArray threeColourMovie()
{
    swf::MovieWriter movie = fixtures::newMovie();
    for (quint16 i = 0; i < 3; ++i) {
        const quint16 id = quint16(i + 1);
        movie.defineShape(fixtures::rectangle(id, frameColours[i], fixtures::stage));
        movie.placeObject(i == 0 ? fixtures::place(1, id) : fixtures::replace(1, id));
        if (i == 2)
            movie.doAction(swf::ActionWriter().stop().end().data());
        movie.showFrame();
    }
    return movie.movie();
}

// Plays natively at first: its second frame places a bitmap whose pixels cannot be inflated.
QByteArray movieDamagedOnItsSecondFrame()
{
    swf::MovieWriter movie = fixtures::newMovie();
    movie.defineShape(fixtures::rectangle(1, Qt::red, fixtures::stage));
    movie.placeObject(fixtures::place(1, 1));
    movie.showFrame();
    QByteArray bitmap;
    // The length is given because the bytes contain zeros, at which a C string would end.
    bitmap.append("\x02\x00\x05\x10\x00\x10\x00", 7); // id 2, 32-bit ARGB, 16 x 16
    bitmap.append(QByteArray(64, 'x'));               // not a zlib stream
    movie.tag(swf::TagCode::DefineBitsLossless2, bitmap, true);
    movie.defineShape(fixtures::bitmapTile(3, 2, {16, 16}));
    movie.placeObject(fixtures::place(2, 3));
    movie.showFrame();
    return movie.movie();
}

// A movie with Speex sound, which the native engine leaves to Ruffle.
QByteArray movieWithSound()
{
    // Only the head of a sound stream is written and no sound blocks, so the declared format alone
    // has to bring about the refusal. The last two bytes of the head are the sample count, low
    // byte first: be 05 is 0x05be = 1470.
    swf::MovieWriter movie = fixtures::newMovie();
    // SoundStreamHead: 16 kHz Speex, 1470 samples a frame.
    movie.tag(swf::TagCode::SoundStreamHead, QByteArray("\x0a\xb6\xbe\x05", 4));
    movie.defineShape(fixtures::rectangle(1, Qt::red, fixtures::stage));
    movie.placeObject(fixtures::place(1, 1));
    movie.showFrame();
    return movie.movie();
}

// An empty path means the file could not be opened or was not written whole.
QString writeMovie(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Null when the window has no such child at this moment. Look it up again rather than keep the
// pointer, as a movie that goes over to Ruffle loses its native view.
player::NativeView *nativeView(const QWidget &window) { return window.findChild<player::NativeView *>(); }

QWebEngineView *webView(const QWidget &window) { return window.findChild<QWebEngineView *>(); }

// Sizes come from the grabbed image and not from the widget, since on a scaled screen the image
// has more pixels than the widget has units.
QColor centreColour(QWidget &window)
{
    const QImage picture = window.grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Opens the player's menu the way a right click does and hands it to `use` while it is open.
void withMenu(player::NativeView &view, const std::function<void(QMenu &)> &use)
{
    bool used = false;
    // The timer has to be set before the event is sent: a menu that runs its own event loop holds
    // sendEvent until it closes, and the timer fires inside that loop. The lambda uses locals by
    // reference, which works only while this function has not returned.
    QTimer::singleShot(0, &view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            use(*menu);
            used = true;
        }
        // Asks again for the popup, since `use` may have closed it. Whatever popup is open has to
        // go, or sendEvent would stay in the menu's loop.
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, view.rect().center(), view.mapToGlobal(view.rect().center()));
    QApplication::sendEvent(&view, &event);
    QVERIFY2(used, "the menu did not open");
}

// Compares the whole text and looks at this menu only, not into submenus; null when nothing
// matches.
QAction *actionNamed(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Ticks become part of the text, so one list comparison covers names, order and checked state: a
// checked "Alta" gives "Alta ✓".
QStringList texts(const QMenu &menu)
{
    QStringList names;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            names << action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString());
    }
    return names;
}

} // namespace

// The player window with a movie our own engine plays: the same window as with Ruffle, the movie
// drawn without a browser, Flash's viewer menu in Spanish, and Ruffle taking over what the native
// engine cannot play.
class tst_NativePlayer final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nativeMovieFillsTheSameWindow();
    void nativeMovieNeedsNoWebEngineFiles();
    void rightClickGivesFlashsMenuInSpanish();
    void menuCommandsMoveThroughTheFrames();
    void qualityIsChosenFromTheMenu();
    void movieWithSoundGoesToRuffle();
    void movieFailingHalfwayGoesOnInRuffle();
    void soundMoviePlaysSilentlyWithoutSoundDevice();
    void endlessScriptStopsTheMovieWithAMessage();

private:
    QTemporaryDir m_folder;
    QString m_colours;
};

// Qt Test runs this first and leaves out the tests if it fails, so they can rely on m_colours.
void tst_NativePlayer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_colours = writeMovie(m_folder, QStringLiteral("colores.swf"), threeColourMovie());
    QVERIFY(!m_colours.isEmpty());
}

void tst_NativePlayer::nativeMovieFillsTheSameWindow()
{
    TfrmVideo window(nullptr, harness::engineSetup());
    // The starting values are ones the checks at the end refuse, so a lambda left early cannot
    // pass.
    QSize outer;
    QString title;
    QColor shown;
    bool native = false;
    bool noBrowser = false;
    harness::playWhileShown(window, m_colours, QSize(774, 608), [&] {
        native = nativeView(window) && nativeView(window)->isVisible();
        noBrowser = !webView(window);
        QTRY_COMPARE_WITH_TIMEOUT(centreColour(window), QColor(Qt::blue), 5000);
        shown = centreColour(window);
        outer = window.frameGeometry().size();
        title = window.windowTitle();
    });
    QVERIFY(native);
    QVERIFY(noBrowser);
    QCOMPARE(shown, QColor(Qt::blue));
    QCOMPARE(outer, QSize(774, 608));
    QCOMPARE(title, QStringLiteral("Zafrel - Reproduciendo video \"Lección de prueba\""));
}

void tst_NativePlayer::nativeMovieNeedsNoWebEngineFiles()
{
    // Declared before the window, so the folder is removed only after the window is gone.
    QTemporaryDir emptyFolder;
    TfrmVideo window(nullptr, harness::engineSetup({}, emptyFolder.path()));
    QColor shown;
    harness::playWhileShown(window, m_colours, QSize(774, 608), [&] {
        QTRY_COMPARE_WITH_TIMEOUT(centreColour(window), QColor(Qt::blue), 5000);
        shown = centreColour(window);
    });
    QCOMPARE(shown, QColor(Qt::blue));
}

void tst_NativePlayer::endlessScriptStopsTheMovieWithAMessage()
{
    const QString path = writeMovie(m_folder, QStringLiteral("bucle.swf"), fixtures::endlessScriptMovie());
    // Has to be announced before the script runs; Qt Test also fails the test if the line never
    // comes.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(path + QStringLiteral(": script stopped: it ran too long (frame 2)")));
    TfrmVideo window(nullptr, harness::engineSetup());
    QString message;
    QColor picture;
    QStringList menu;
    harness::playWhileShown(window, path, QSize(774, 608), [&] {
        player::NativeView *view = nullptr;
        QTRY_VERIFY((view = nativeView(window)) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!view->scriptMessage().isEmpty(), 15000);
        message = view->scriptMessage();
        QVERIFY(!view->isRunning());
        // The picture stays, the message over it, and the window still answers.
        const QImage shown = view->grab().toImage();
        // Taken a quarter of the way down and not at the centre, to read the picture and not the
        // message over it.
        picture = shown.pixelColor(view->width() / 2, view->height() / 4);
        withMenu(*view, [&](QMenu &opened) { menu = texts(opened); });
    });
    QCOMPARE(message, QStringLiteral("Un script de este video tarda demasiado y el video se detuvo."));
    QCOMPARE(picture, QColor(Qt::red));
    QVERIFY(!menu.isEmpty());
}

void tst_NativePlayer::rightClickGivesFlashsMenuInSpanish()
{
    TfrmVideo window(nullptr, harness::engineSetup());
    QStringList whilePlaying;
    QStringList qualities;
    harness::playWhileShown(window, m_colours, QSize(774, 608), [&] {
        player::NativeView *view = nativeView(window);
        QVERIFY(view);
        // The movie stops itself on its third frame. It is sent back and set playing again just
        // before the menu opens, so that Reproducir carries its tick.
        view->rewind();
        view->setMoviePlays(true);
        withMenu(*view, [&](QMenu &menu) {
            whilePlaying = texts(menu);
            if (QAction *quality = actionNamed(menu, QStringLiteral("Calidad")); quality && quality->menu())
                qualities = texts(*quality->menu());
        });
    });
    const QStringList expected = {QStringLiteral("Reproducir ✓"), QStringLiteral("Rebobinar"),
                                  QStringLiteral("Avanzar"), QStringLiteral("Retroceder"), QStringLiteral("Calidad")};
    QCOMPARE(whilePlaying, expected);
    QCOMPARE(qualities, QStringList({QStringLiteral("Alta ✓"), QStringLiteral("Media"), QStringLiteral("Baja")}));
}

void tst_NativePlayer::menuCommandsMoveThroughTheFrames()
{
    TfrmVideo window(nullptr, harness::engineSetup());
    QList<QColor> seen;
    bool stoppedAfterRewind = false;
    harness::playWhileShown(window, m_colours, QSize(774, 608), [&] {
        player::NativeView *view = nativeView(window);
        QVERIFY(view);
        // Waits for the frame on which the movie stops itself, so the commands start from blue:
        // back to red, on to green and blue, blue again, then back to green.
        QTRY_COMPARE_WITH_TIMEOUT(centreColour(window), QColor(Qt::blue), 5000);
        for (const char *command : {"Rebobinar", "Avanzar", "Avanzar", "Avanzar", "Retroceder"}) {
            withMenu(*view, [&](QMenu &menu) {
                if (QAction *action = actionNamed(menu, QString::fromUtf8(command)))
                    action->trigger();
            });
            seen << centreColour(window);
        }
        // A movie still playing would leave green for blue within this time.
        QTest::qWait(300);
        stoppedAfterRewind = !view->moviePlays() && centreColour(window) == QColor(Qt::green);
    });
    // Forward stops at the last frame; every command leaves the movie stopped where it went.
    const QList<QColor> expected = {Qt::red, Qt::green, Qt::blue, Qt::blue, Qt::green};
    QCOMPARE(seen, expected);
    QVERIFY(stoppedAfterRewind);
}

void tst_NativePlayer::qualityIsChosenFromTheMenu()
{
    TfrmVideo window(nullptr, harness::engineSetup());
    playback::Quality chosen = playback::Quality::High;
    QStringList qualities;
    harness::playWhileShown(window, m_colours, QSize(774, 608), [&] {
        player::NativeView *view = nativeView(window);
        QVERIFY(view);
        withMenu(*view, [&](QMenu &menu) {
            if (QAction *quality = actionNamed(menu, QStringLiteral("Calidad")); quality && quality->menu())
                actionNamed(*quality->menu(), QStringLiteral("Baja"))->trigger();
        });
        chosen = view->quality();
        // The menu is opened a second time to see that the tick has moved with the quality.
        withMenu(*view, [&](QMenu &menu) {
            if (QAction *quality = actionNamed(menu, QStringLiteral("Calidad")); quality && quality->menu())
                qualities = texts(*quality->menu());
        });
    });
    QCOMPARE(chosen, playback::Quality::Low);
    QCOMPARE(qualities, QStringList({QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja ✓")}));
}

void tst_NativePlayer::movieWithSoundGoesToRuffle()
{
    const QString path = writeMovie(m_folder, QStringLiteral("sonido.swf"), movieWithSound());
    playback::EngineFailure why;
    // The engine is asked directly first, because its own reason is needed to build the log line
    // the window is expected to print.
    QVERIFY(!player::NativeEngine::open(nullptr, playback::loadMovieFile(path), &why));
    QCOMPARE(why.kind, playback::EngineFailure::Kind::Unsupported);
    QVERIFY2(!why.detail.isEmpty(), "the refusal names no reason");
    // The window logs the hand-over in the line the tools print.
    QTest::ignoreMessage(QtInfoMsg,
                         qPrintable(path + QStringLiteral(" goes to Ruffle: ") + playback::failureText(why)));
    TfrmVideo window(nullptr, harness::engineSetup());
    bool ruffle = false;
    // Nothing is waited for here: the movie is turned down before it plays, so the web view has to
    // be there from the start.
    harness::playWhileShown(window, path, QSize(774, 608), [&] { ruffle = webView(window) && !nativeView(window); });
    QVERIFY(ruffle);
}

void tst_NativePlayer::movieFailingHalfwayGoesOnInRuffle()
{
    const QString path = writeMovie(m_folder, QStringLiteral("danado.swf"), movieDamagedOnItsSecondFrame());
    QTest::ignoreMessage(QtInfoMsg,
                         qPrintable(path + QStringLiteral(" goes to Ruffle: bitmap 2 cannot be decoded (frame 2)")));
    TfrmVideo window(nullptr, harness::engineSetup());
    bool startedNative = false;
    bool tookOver = false;
    harness::playWhileShown(window, path, QSize(774, 608), [&] {
        // Read at once, before the second frame with the bad bitmap is reached; later the native
        // view is gone.
        startedNative = nativeView(window) != nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(webView(window) && !nativeView(window), 5000);
        tookOver = webView(window)->isVisible();
    });
    QVERIFY(startedNative);
    QVERIFY(tookOver);
}

// The suite runs with a sound server address where none listens.
void tst_NativePlayer::soundMoviePlaysSilentlyWithoutSoundDevice()
{
    const auto movie = playback::Movie::load(fixtures::blackThenWhiteWithTone(5, 40)).movie;
    QVERIFY(movie);
    player::NativeView view(nullptr, movie);
    view.resize(fixtures::stage);
    view.show();
    QVERIFY(!view.followsSound());
    // Counted before playing, so that a message box about the missing sound device would show up
    // as one window more.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    QElapsedTimer clock;
    clock.start();
    view.setRunning(true);
    // Fifteen frames at 15 a second span 14 intervals, about 933 ms, so the lower limit of 800 ms
    // below leaves some slack for timers.
    QTRY_VERIFY_WITH_TIMEOUT(view.moviePlayer().framesShown() >= 15, 5000);
    // 15 frames a second: real time, neither waiting for sound nor racing.
    QVERIFY2(clock.elapsed() >= 800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
}

int main(int argc, char **argv)
{
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        // The suite is made inside the callback, so it does not exist before the harness calls it,
        // and its temporary folder goes when the callback returns.
        tst_NativePlayer suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_nativeplayer.moc"
