/*
 * Plays movies in the real player window on an X server and checks what the user and the window
 * manager would meet: size and place, allowed actions, keys, closing, clicks, and an engine that
 * dies. Each test hands playWhileShown a lambda that runs while the window is open. A failing
 * QTest macro in it leaves only the lambda, so results are copied to locals and checked again
 * afterwards. Input is sent, and the server's state read, through command-line X tools, since Qt's
 * own view can differ. The movie made in initTestCase serves every test but the button one.
 */
#include "tests/player/playerharness.h"

#include "player/native/nativeview.h"
#include "player/playertexts.h"
#include "player/tfrmvideo.h"
#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

#include <csignal>

using namespace harness;

namespace {

// Sends real input through the X server, where the window manager sees it first.
bool xdotool(const QStringList &arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

// Gives xprop's raw output line, such as "NAME(TYPE) = values". If the tool does not start the
// text is empty, and the callers' searches in it simply find nothing.
QString windowProperty(const QWidget &window, const QString &property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), property});
    xprop.waitForFinished(5000);
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

// The window another process draws in, embedded in one of ours.
const QWindow *embeddedWindow()
{
    // Qt marks windows made by another process with this flag. The first one found is returned, so
    // the tests count on at most one being embedded at a time.
    for (const QWindow *window : QGuiApplication::allWindows())
        if (window->flags().testFlag(Qt::ForeignWindow))
            return window;
    // Null is a result the tests use: after a play it shows that no engine window was left behind.
    return nullptr;
}

// Gives the window id as decimal text, ready to compare with QString::number(winId()). Without -f
// xdotool may climb to a parent window, which would hide that an embedded window has the focus.
QString focusedWindow()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    xdotool.waitForFinished(5000);
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// The window's frame as the X server has it: the client's place and size, widened by the frame the
// window manager announces. The toolkit's own copy can lag behind a move the manager made.
QRect serverFrame(const QWidget &window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    xwininfo.waitForFinished(5000);
    const QString info = QString::fromLatin1(xwininfo.readAllStandardOutput());
    // Takes the first number after "name:". The match is case-sensitive, so "Width" does not pick
    // up "Border width". A missing field gives 0.
    const auto field = [&info](const char *name) {
        const QRegularExpression pattern(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    // The text after "=" holds four numbers in the order left, right, top, bottom.
    const QStringList extents = windowProperty(window, QStringLiteral("_NET_FRAME_EXTENTS"))
                                    .section(QLatin1Char('='), 1)
                                    .split(QLatin1Char(','));
    // Until the manager has announced a frame there are no four parts. The null rectangle matches
    // none of the expected sizes or places, so the waiting checks try again.
    if (extents.size() != 4)
        return {};
    const int left = extents[0].toInt(), right = extents[1].toInt(), top = extents[2].toInt(),
              bottom = extents[3].toInt();
    // With extents 1, 1, 22, 5, a client of 772 x 581 at (254, 230) gives a frame of 774 x 608 at
    // (253, 208): the place moves out by left and top, the size grows by both sides.
    return QRect(field("Absolute upper-left X") - left, field("Absolute upper-left Y") - top,
                 field("Width") + left + right, field("Height") + top + bottom);
}

enum class Engine { Native, Ruffle };

// What dies during the play: the engine process, or the web engine's renderer inside it.
enum class Victim { EngineProcess, Renderer };

// Empty when the process has gone or the file cannot be read. Processes may end during a scan, so
// callers take that as "no match" rather than as an error.
QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 parentOf(qint64 pid)
{
    // The second field is the program's name in parentheses and may itself hold spaces or ")", so
    // the split starts after the last ")". From "812 (a b) S 77 ..." the rest is "S 77 ...", whose
    // second word is the parent, 77. A vanished process gives 0.
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? 0 : stat.mid(close + 2).split(' ').value(1).toLongLong();
}

// The renderer among the process's descendants.
qint64 rendererOf(qint64 engineProcess)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Entries that are not process numbers, such as "self", convert to 0 and are skipped.
        const qint64 pid = entry.toLongLong();
        if (pid <= 0 || !procFile(pid, "cmdline").contains("--type=renderer"))
            continue;
        // Climbs the whole chain, because Chromium may start a renderer through a helper process
        // rather than as a direct child. It stops at process 1, or at 0 when an ancestor has gone.
        for (qint64 ancestor = parentOf(pid); ancestor > 1; ancestor = parentOf(ancestor))
            if (ancestor == engineProcess)
                return pid;
    }
    return 0;
}

} // namespace

// Lets the two enums be test data columns, which QTest stores through the meta-type system. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(Victim)

// The window under a real window manager (openbox on Xvfb, 1280 x 1024).
class tst_PlayerWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outerSizeIncludesTheFrame_data();
    void outerSizeIncludesTheFrame();
    void windowManagerIsAskedForMoveAndCloseOnly();
    void escapeAndEnterLeaveTheWindowOpen_data();
    void escapeAndEnterLeaveTheWindowOpen();
    void windowManagerCloses_data();
    void windowManagerCloses();
    void buttonClickedInTheWindowPlaysOn();
    void engineProcessDrawsInThePlayerWindowAndTakesTheKeys();
    void engineDyingDuringThePlayLeavesTheFailureInTheWindow_data();
    void engineDyingDuringThePlayLeavesTheFailureInTheWindow();

private:
    // Deletes the folder with its movies when the suite is destroyed, so paths into it hold for
    // all the tests.
    QTemporaryDir m_folder;
    QString m_movie;
};

void tst_PlayerWindow::initTestCase()
{
    // A skip in initTestCase skips the whole suite, so the tests below can take the X server and
    // the tools for granted.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a window manager");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("xdotool and xprop are needed to act as the user and the window manager");
    m_movie = makeMovie(m_folder.path(), QStringLiteral("Lección de prueba.swf"), QSize(768, 576), 3);
    if (m_movie.isEmpty())
        QSKIP("ffmpeg is not installed or cannot write SWF movies");
    // The positions expected below are worked out from the full screen; a panel taking up part of
    // it would shift the window.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 1024));
}

void tst_PlayerWindow::outerSizeIncludesTheFrame_data()
{
    QTest::addColumn<QSize>("outer");
    // The window is centred by its outer size on 1280 x 1024: (1280 - 774) / 2 = 253 and (1024 -
    // 608) / 2 = 208. For a width of 773 the half pixel is dropped, 253.5 becoming 253, and a
    // height of 588 gives 218.
    QTest::addColumn<QPoint>("position");
    // clang-format off
    QTest::newRow("774 x 608") << QSize(774, 608) << QPoint(253, 208);
    QTest::newRow("773 x 588") << QSize(773, 588) << QPoint(253, 218);
    QTest::newRow("774 x 588") << QSize(774, 588) << QPoint(253, 218);
    // clang-format on
}

void tst_PlayerWindow::outerSizeIncludesTheFrame()
{
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    TfrmVideo window(nullptr, engineSetup());
    QRect frame;
    QMargins margins;
    playWhileShown(window, m_movie, outer, [&] {
        // The margins are null until the manager has framed the window and Qt has heard of it.
        // Before that the outer size would equal the client's and prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!window.windowHandle()->frameMargins().isNull(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().size(), outer, 5000);
        // The place is asked of the server, not of Qt, whose copy may be older than the manager's
        // last move.
        QTRY_COMPARE_WITH_TIMEOUT(serverFrame(window).topLeft(), position, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        frame = serverFrame(window);
        margins = window.windowHandle()->frameMargins();
    });
    QCOMPARE(frame, QRect(position, outer));
    // A top margin larger than the bottom one shows that a title bar is really there, so the outer
    // size was tested with a true frame.
    QVERIFY(margins.top() > margins.bottom());
}

void tst_PlayerWindow::windowManagerIsAskedForMoveAndCloseOnly()
{
    // The Motif hints: flags, functions, decorations. Openbox draws its iconify button whatever
    // they say, so what is checked is what the window asks for and what the manager then allows.
    constexpr uint moveFunction = 0x04, closeFunction = 0x20, minimizeFunction = 0x08, maximizeFunction = 0x10;
    // These bits belong to the decorations field. 0x20 means minimize here but close among the
    // functions above, so the two sets must not be mixed.
    constexpr uint minimizeButton = 0x20, maximizeButton = 0x40;
    TfrmVideo window(nullptr, engineSetup());
    QString motif;
    QString actions;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        // The manager writes this property only after it has taken the window over; waiting for
        // the close action avoids reading an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(windowProperty(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
                                     .contains(QLatin1String("_NET_WM_ACTION_CLOSE")),
                                 5000);
        motif = windowProperty(window, QStringLiteral("_MOTIF_WM_HINTS"));
        actions = windowProperty(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    });
    // The five fields come as hexadecimal text after "="; the second and third are the functions
    // and the decorations.
    const QStringList fields = motif.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QCOMPARE(fields.size(), 5);
    bool ok = false;
    const uint functions = fields.at(1).trimmed().toUInt(&ok, 16);
    QVERIFY(ok);
    const uint decorations = fields.at(2).trimmed().toUInt(&ok, 16);
    QVERIFY(ok);
    // Both wanted bits must be set, 0x04 | 0x20 = 0x24, and the next check wants both bits of 0x08
    // | 0x10 = 0x18 clear. Other bits are left open.
    QCOMPARE(functions & (moveFunction | closeFunction), moveFunction | closeFunction);
    QCOMPARE(functions & (minimizeFunction | maximizeFunction), 0u);
    QCOMPARE(decorations & (minimizeButton | maximizeButton), 0u);
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")), qPrintable(actions));
    for (const char *refused :
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        QVERIFY2(!actions.contains(QLatin1String(refused)), refused);
}

void tst_PlayerWindow::escapeAndEnterLeaveTheWindowOpen_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("keysym");
    // Each key is held in two forms: Qt's code for the events made inside the test, and the X name
    // that xdotool types.
    const struct
    {
        const char *name;
        Qt::Key key;
        const char *keysym;
    } keys[] = {
        {"Escape", Qt::Key_Escape, "Escape"},
        {"Enter", Qt::Key_Return, "Return"},
        {"keypad Enter", Qt::Key_Enter, "KP_Enter"},
    };
    // Two engines times three keys make six rows, named like "native, keypad Enter".
    for (const auto &[engine, engineName] : {std::pair{Engine::Native, "native"}, std::pair{Engine::Ruffle, "Ruffle"}})
        for (const auto &key : keys)
            QTest::addRow("%s, %s", engineName, key.name) << engine << key.key << QString::fromLatin1(key.keysym);
}

// The window has no buttons: the keys that would close a dialog close nothing, whether the engine
// takes them or they travel back up to the window.
void tst_PlayerWindow::escapeAndEnterLeaveTheWindowOpen()
{
    QFETCH(Engine, engine);
    QFETCH(Qt::Key, key);
    QFETCH(QString, keysym);
    // The movie is one our own engine plays: Ruffle is asked for outright.
    TfrmVideo window(nullptr, engine == Engine::Native ? engineSetup() : engineSetup(ruffleHere()));
    bool stayedOpen = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        // xdotool types into whatever window has the focus, so the player must be active first or
        // the key would go elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        // The engines draw in different widgets, so the one expected to hold the focus depends on
        // the row.
        QWidget *picture = engine == Engine::Native ? static_cast<QWidget *>(window.findChild<player::NativeView *>())
                                                    : window.findChild<QWebEngineView *>();
        QTRY_VERIFY(picture && picture->hasFocus());
        // As the user types it, through the X server; then given to the window and to what has the focus.
        QVERIFY(xdotool({QStringLiteral("key"), keysym}));
        QTest::keyClick(&window, key);
        // The earlier keys might have closed the window and left no focus widget, hence the null
        // check.
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClick(focused, key);
        // A key the movie leaves alone travels back up to the window; give it the time to.
        QTest::qWait(500);
        // Noted before the lambda returns, because the harness then closes the window in any case.
        stayedOpen = window.isVisible();
    });
    QVERIFY(stayedOpen);
}

void tst_PlayerWindow::windowManagerCloses_data()
{
    QTest::addColumn<bool>("byCloseButton");
    // clang-format off
    QTest::newRow("the close button") << true;
    QTest::newRow("Alt+F4") << false;
    // clang-format on
}

void tst_PlayerWindow::windowManagerCloses()
{
    QFETCH(bool, byCloseButton);
    TfrmVideo window(nullptr, engineSetup());
    bool sent = false;
    bool closedByTheManager = false;
    // The harness closes the window after the check whatever happened in it, so the check itself
    // waits for the window manager's close and notes whether it came.
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().size(), QSize(774, 608), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        // Qt and the server must agree on the size before the button's place is computed, or the
        // click could land beside it.
        QTRY_VERIFY_WITH_TIMEOUT(serverFrame(window).size() == QSize(774, 608), 5000);
        const QRect frame = serverFrame(window);
        // The button is taken to be as wide as the title bar is high. With the frame at (253,
        // 208), 774 wide, and margins of 1 at the right and 22 at the top, its middle is at x =
        // 1026 - 1 - 11 = 1014 and y = 208 + 11 = 219.
        const QMargins margins = window.windowHandle()->frameMargins();
        // The close button is the last one of the title bar, at its right end.
        const QPoint closeButton(frame.right() - margins.right() - margins.top() / 2, frame.top() + margins.top() / 2);
        // Says only that xdotool reported success, which tells input that was never sent from a
        // window that did not react to it.
        sent = byCloseButton ? xdotool({QStringLiteral("mousemove"), QString::number(closeButton.x()),
                                        QString::number(closeButton.y()), QStringLiteral("click"), QStringLiteral("1")})
                             : xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        // Reached only if the wait above succeeded, since a failed check returns from the lambda.
        closedByTheManager = true;
    });
    QVERIFY(sent);
    QVERIFY(closedByTheManager);
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void tst_PlayerWindow::buttonClickedInTheWindowPlaysOn()
{
    const QString path = m_folder.filePath(QStringLiteral("botón.swf"));
    QFile file(path);
    const QByteArray bytes = fixtures::buttonMovie();
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closed before playing so that all the bytes are on disk when the player opens the file.
    file.close();
    TfrmVideo window(nullptr, engineSetup());
    QColor before;
    QColor after;
    bool hand = false;
    playWhileShown(window, path, QSize(774, 608), [&] {
        player::NativeView *view = nullptr;
        // The view may not exist yet at the first tries; the pointer is looked up again each time
        // and tested before use.
        QTRY_VERIFY_WITH_TIMEOUT((view = window.findChild<player::NativeView *>()) && view->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 5000);
        // A quarter across and half way down lies on the button. xdotool needs the point in screen
        // coordinates, while the pixel checks use the same point within the view.
        const QPoint onButton = view->mapToGlobal(QPoint(view->width() / 4, view->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(view->grab().toImage().pixelColor(view->width() / 4, view->height() / 2),
                                  QColor(255, 0, 0), 5000);
        before = view->grab().toImage().pixelColor(view->width() / 4, view->height() / 2);
        // Moving the real pointer makes the view see it arrive; the hand cursor then confirms that
        // the movie found the button under it before the click is sent.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(onButton.x()), QString::number(onButton.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(view->cursor().shape() == Qt::PointingHandCursor, 5000);
        hand = true;
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(view->grab().toImage().pixelColor(view->width() / 4, view->height() / 2),
                                  QColor(0, 160, 0), 5000);
        after = view->grab().toImage().pixelColor(view->width() / 4, view->height() / 2);
        // The pointer has not moved since the click, so the cursor must change because the button
        // has gone from under it, not because of a mouse event.
        QTRY_VERIFY_WITH_TIMEOUT(view->cursor().shape() == Qt::ArrowCursor, 5000);
    });
    QCOMPARE(before, QColor(255, 0, 0));
    QVERIFY(hand);
    QCOMPARE(after, QColor(0, 160, 0));
}

void tst_PlayerWindow::engineProcessDrawsInThePlayerWindowAndTakesTheKeys()
{
    TfrmVideo window(nullptr, inEngineProcess());
    QString engineWindow;
    QString focused;
    bool insidePlayer = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        const QWindow *embedded = embeddedWindow();
        QVERIFY(embedded);
        engineWindow = QString::number(embedded->winId());
        // The foreign window has to be a direct child of the player's own window, not a loose
        // window that happens to lie over it.
        insidePlayer = embedded->parent() && embedded->parent()->winId() == window.winId();
        // The focus is read from the server because it belongs to another process's window, and it
        // may arrive a little later than the picture.
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), engineWindow, 5000);
        focused = focusedWindow();
    });
    QVERIFY(insidePlayer);
    QCOMPARE(focused, engineWindow);
    // Once the play is over, the engine's window must no longer be known to this process, although
    // `window` itself still exists.
    QCOMPARE(embeddedWindow(), nullptr);
}

void tst_PlayerWindow::engineDyingDuringThePlayLeavesTheFailureInTheWindow_data()
{
    QTest::addColumn<Victim>("victim");
    QTest::addColumn<int>("signal");
    // clang-format off
    QTest::newRow("engine process killed") << Victim::EngineProcess << SIGKILL;
    QTest::newRow("engine process crashed") << Victim::EngineProcess << SIGSEGV;
    QTest::newRow("engine process ended") << Victim::EngineProcess << SIGTERM;
    QTest::newRow("its renderer killed") << Victim::Renderer << SIGKILL;
    // clang-format on
}

// The user saw an empty grey area, and no word why, once the engine process had gone.
void tst_PlayerWindow::engineDyingDuringThePlayLeavesTheFailureInTheWindow()
{
    QFETCH(Victim, victim);
    QFETCH(int, signal);
    // Written through the pointer passed below and 0 until then. It is declared before the window
    // so that it outlives whatever holds its address.
    qint64 engineProcess = 0;
    TfrmVideo window(nullptr, inEngineProcess(&engineProcess));
    QString notice;
    bool reaped = false;
    bool openAfter = false;
    playWhileShown(window, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(window)), 15000);
        const qint64 target = victim == Victim::Renderer ? rendererOf(engineProcess) : engineProcess;
        // Zero means that no process was found and must not go on to kill(), where it stands for
        // the caller's whole process group, the test included.
        QVERIFY(target > 0);
        QCOMPARE(::kill(pid_t(target), signal), 0);
        const QLabel *label = nullptr;
        // The word comes as soon as the process or its renderer is gone; the wait only guards
        // against a window that never says it, on a machine that may be busy.
        QTRY_VERIFY_WITH_TIMEOUT(
            (label = window.findChild<QLabel *>(QStringLiteral("playerFailure"))) && label->isVisible(), 5000);
        notice = label->text();
        // A dead process keeps its /proc entry until its parent has waited for it, so a missing
        // entry proves it was reaped. In the renderer row this also demands that the engine
        // process itself ends.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(engineProcess)), 10000);
        reaped = true;
        // The window must stay open for the notice to be read, and the last picture must not
        // remain behind it.
        openAfter = window.isVisible() && !showsPattern(grabPlayer(window));
    });
    QCOMPARE(notice, player::strings::playerFailed());
    QVERIFY(reaped);
    QVERIFY(openAfter);
    QCOMPARE(embeddedWindow(), nullptr);

    // One dead engine must not spoil the next play: a new window with a new process has to work in
    // the same test run.
    TfrmVideo next(nullptr, inEngineProcess());
    bool nextPlays = false;
    playWhileShown(next, m_movie, QSize(774, 608), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(grabPlayer(next)), 15000);
        // A frozen first frame would pass the pattern check too, so the picture must also be seen
        // to change.
        nextPlays = changesWithin(next, 1000);
    });
    QVERIFY(nextPlays);
}

int main(int argc, char **argv)
{
    return runSuite(argc, argv, [](int count, char **arguments) {
        tst_PlayerWindow suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_playerwindow.moc"
