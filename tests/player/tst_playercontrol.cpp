/*
 * Checks which commands reach a player engine, and in what order, by swapping in a fake engine
 * that appends a line of text for each one. The window, the control or the choosing engine is
 * driven as the program would drive it, and the whole list is then compared with the expected one,
 * so an extra, lost or misplaced command fails the test. The fakes write to one list owned by the
 * suite, which is emptied before each test. Their release is logged too, so several tests close a
 * scope before comparing.
 */
#include "tests/player/playerharness.h"

#include "base/errors.h"
#include "player/controldata.h"
#include "player/enginechoice.h"
#include "player/enginesetup.h"
#include "player/tfrmvideo.h"
#include "player/tshockwaveflash.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// An engine that writes down every command it gets, and its own release.
class RecordingEngine final : public player::PlayerEngine
{
public:
    // A name becomes a prefix with one space, so "native" logs "native play", while an empty name
    // logs plain "play" with no leading space. The log is kept by reference and must outlive the
    // engine.
    RecordingEngine(QWidget *parent, QStringList &log, const QString &name = {})
        : m_widget(new QWidget(parent)), m_log(log), m_prefix(name.isEmpty() ? name : name + QLatin1Char(' '))
    {
    }
    // The parent widget may already have deleted the child. The QPointer is null by then and the
    // delete does nothing, so the widget is not freed twice.
    ~RecordingEngine() override
    {
        m_log.append(m_prefix + QStringLiteral("released"));
        delete m_widget;
    }

    // The five values go into one arg() call, so a value that itself held "%2" would not be
    // substituted again. The order here is the one the expected strings rely on.
    void takeSettings(const player::PlayerSettings &s) override
    {
        m_log.append(m_prefix +
                     QStringLiteral("settings %1 %2 %3 %4 %5")
                         .arg(s.windowMode, s.quality, s.scale, s.allowNetworking,
                              s.allowFullScreen ? QStringLiteral("fullscreen") : QStringLiteral("no-fullscreen")));
    }
    void setMovie(const QString &moviePath) override { m_log.append(m_prefix + QStringLiteral("movie ") + moviePath); }
    void play() override { m_log.append(m_prefix + QStringLiteral("play")); }
    void halt() override { m_log.append(m_prefix + QStringLiteral("halt")); }
    QWidget *widget() override { return m_widget; }
    void setFailureHandler(FailureHandler handler) override { m_fail = std::move(handler); }
    // Calls the handler on the spot, so its owner hears of the failure while this engine is still
    // in the middle of a call. A handler must have been set first.
    void fail(const playback::EngineFailure &failure) { m_fail(failure); }

private:
    QPointer<QWidget> m_widget;
    QStringList &m_log;
    QString m_prefix;
    FailureHandler m_fail;
};

// A choosing engine whose native side takes only the movies named "nativo…", both sides recorded.
// It refuses the others for their sound.
struct Choice
{
    // The first factory may refuse by returning null after filling in `why`; the second takes
    // whatever is left. The first lambda captures `this` to fill in `native`, so a Choice must
    // stay where it was built.
    explicit Choice(QStringList &log)
        : engine(
              nullptr,
              [this, &log](QWidget *parent, const QString &path,
                           playback::EngineFailure *why) -> std::unique_ptr<player::PlayerEngine> {
                  // Only the file name counts, not the folder: "/curso/nativo.swf" is accepted and
                  // "/curso/Demo 1.swf" is refused.
                  if (!QFileInfo(path).fileName().startsWith(QLatin1String("nativo"))) {
                      *why = {playback::EngineFailure::Kind::Unsupported, QStringLiteral("sound format 11")};
                      return nullptr;
                  }
                  auto made = std::make_unique<RecordingEngine>(parent, log, QStringLiteral("native"));
                  // The plain pointer is taken before ownership leaves with the return value.
                  native = made.get();
                  return made;
              },
              [&log](QWidget *parent) {
                  return std::make_unique<RecordingEngine>(parent, log, QStringLiteral("ruffle"));
              })
    {
    }
    // Not owned. It stays null until a movie is accepted, and dangles once the choosing engine has
    // released its native side.
    RecordingEngine *native = nullptr;
    player::ChoosingEngine engine;
};

} // namespace

// The player window and its control driving an engine, seen from the engine's side.
class tst_PlayerControl final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void windowCommandsTheEngineInOrder();
    void eachPlayGetsAFreshEngine();
    void malformedSettingsFailTheFirstCommand();
    void engineThatCannotStartFailsTheWindow();
    void choiceHandsTheCommandsToTheChosenEngine_data();
    void choiceHandsTheCommandsToTheChosenEngine();
    void nativeFailureHandsTheMovieToRuffleInTheSameState_data();
    void nativeFailureHandsTheMovieToRuffleInTheSameState();
    void aStoppedScriptKeepsTheMovieInTheNativeEngine();

private:
    QStringList m_log;
    // Each call of the factory makes another engine without a prefix, all writing to the same log.
    const player::EngineSetup m_recording =
        harness::engineSetup([this](QWidget *parent) { return std::make_unique<RecordingEngine>(parent, m_log); });
};

void tst_PlayerControl::init() { m_log.clear(); }

void tst_PlayerControl::windowCommandsTheEngineInOrder()
{
    // A copy taken while the window is open, so that what closing adds can be told from what
    // destruction adds.
    QStringList logWhileShown;
    {
        TfrmVideo window(nullptr, m_recording);
        QVERIFY(m_log.isEmpty());
        harness::playWhileShown(window, QStringLiteral("/curso/Demo 1.swf"), QSize(774, 608),
                                [&] { logWhileShown = m_log; });
        // Closing the window sends nothing by itself: the last halt and the release come when the
        // window object is destroyed at the end of this scope.
        QCOMPARE(m_log, logWhileShown);
    }
    // The settings before anything else; halted before the movie is given; playing once shown;
    // halted again before the engine is released.
    const QStringList expected = {
        QStringLiteral("settings Window High ShowAll all no-fullscreen"),
        QStringLiteral("halt"),
        QStringLiteral("movie /curso/Demo 1.swf"),
        QStringLiteral("play"),
    };
    QCOMPARE(logWhileShown, expected);
    const QStringList afterDestruction = expected + QStringList{QStringLiteral("halt"), QStringLiteral("released")};
    QCOMPARE(m_log, afterDestruction);
}

void tst_PlayerControl::eachPlayGetsAFreshEngine()
{
    for (int play = 0; play < 2; ++play) {
        // Local to the loop body, so the first window and its engine are gone before the second
        // pass begins.
        TfrmVideo window(nullptr, m_recording);
        harness::playWhileShown(window, QStringLiteral("/curso/Demo 1.swf"), QSize(774, 608), [] {});
    }
    // The first engine is gone before the second one is made, and the second starts from the
    // stored settings again.
    const QStringList onePlay = {
        QStringLiteral("settings Window High ShowAll all no-fullscreen"),
        QStringLiteral("halt"),
        QStringLiteral("movie /curso/Demo 1.swf"),
        QStringLiteral("play"),
        QStringLiteral("halt"),
        QStringLiteral("released"),
    };
    // Equality of the whole list proves the order: the first "released" stands before the second
    // "settings".
    QCOMPARE(m_log, onePlay + onePlay);
}

void tst_PlayerControl::malformedSettingsFailTheFirstCommand()
{
    QByteArray block = player::storedControlData();
    // Spoils the first byte of a copy; the stored block itself is untouched.
    block[0] = 'X';
    // Built outside the exception checks on purpose: bad data must not throw here, only at a
    // command. The second command must fail as well, not just the first.
    TShockwaveFlash control(nullptr, block, m_recording);
    QVERIFY_THROWS_EXCEPTION(Error, control.setPlaying(false));
    QVERIFY_THROWS_EXCEPTION(Error, control.setMovie(QStringLiteral("/curso/Demo 1.swf")));
    QCOMPARE(m_log, QStringList());
}

void tst_PlayerControl::engineThatCannotStartFailsTheWindow()
{
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void.
    const player::EngineSetup failing = harness::engineSetup([](QWidget *) -> std::unique_ptr<player::PlayerEngine> {
        throw Error(QStringLiteral("No fue posible iniciar el reproductor de video."));
    });
    QVERIFY_THROWS_EXCEPTION(Error, TfrmVideo window(nullptr, failing));
    // The constructor threw, so no half-built window may be left on the screen.
    for (const QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

void tst_PlayerControl::choiceHandsTheCommandsToTheChosenEngine_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QString>("engine");
    // The message expected in the log; empty means that no message is awaited.
    QTest::addColumn<QString>("logged");
    // clang-format off
    QTest::newRow("a movie the native engine plays") << "/curso/nativo.swf" << "native" << "";
    QTest::newRow("a movie it refuses") << "/curso/Demo 1.swf" << "ruffle"
        << "/curso/Demo 1.swf goes to Ruffle: not played natively: sound format 11";
    // clang-format on
}

void tst_PlayerControl::choiceHandsTheCommandsToTheChosenEngine()
{
    QFETCH(QString, movie);
    QFETCH(QString, engine);
    QFETCH(QString, logged);
    // QTest also fails the test if an announced message never comes, so this checks the text as
    // well as hiding it.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logged));
    {
        // The scope ends before the comparison, so the release is part of the log.
        Choice choice(m_log);
        choice.engine.takeSettings(player::settingsFrom(player::parseControlData(player::storedControlData())));
        choice.engine.halt();
        QVERIFY2(m_log.isEmpty(), "an engine was made before the movie was known");
        choice.engine.setMovie(movie);
        choice.engine.play();
    }
    // The settings and the halt came before the movie was known, so they were held back and are
    // replayed first. The prefix on every entry shows that the other engine got nothing.
    const QStringList expected = {
        engine + QStringLiteral(" settings Window High ShowAll all no-fullscreen"),
        engine + QStringLiteral(" halt"),
        engine + QStringLiteral(" movie ") + movie,
        engine + QStringLiteral(" play"),
        engine + QStringLiteral(" released"),
    };
    QCOMPARE(m_log, expected);
}

void tst_PlayerControl::nativeFailureHandsTheMovieToRuffleInTheSameState_data()
{
    QTest::addColumn<bool>("playing");
    // The state is rebuilt, not the history: in the halted row the halt was given after the movie,
    // yet Ruffle gets it before the movie, so nothing starts playing in between.
    QTest::addColumn<QStringList>("ruffleCommands");
    // clang-format off
    QTest::newRow("while playing") << true << QStringList{"ruffle settings Window High ShowAll all no-fullscreen", "ruffle movie /curso/nativo.swf", "ruffle play"};
    QTest::newRow("while halted") << false << QStringList{"ruffle settings Window High ShowAll all no-fullscreen", "ruffle halt", "ruffle movie /curso/nativo.swf"};
    // clang-format on
}

void tst_PlayerControl::nativeFailureHandsTheMovieToRuffleInTheSameState()
{
    QFETCH(bool, playing);
    QFETCH(QStringList, ruffleCommands);
    Choice choice(m_log);
    choice.engine.takeSettings(player::settingsFrom(player::parseControlData(player::storedControlData())));
    choice.engine.setMovie(QStringLiteral("/curso/nativo.swf"));
    if (playing)
        choice.engine.play();
    else
        choice.engine.halt();
    QVERIFY(choice.native);
    // Drops what the native engine logged while being set up; only what follows the failure is
    // compared.
    m_log.clear();
    QTest::ignoreMessage(QtInfoMsg, "/curso/nativo.swf goes to Ruffle: bitmap 1 cannot be decoded (frame 2)");
    // Still inside the failing engine's own call: nothing may change under it yet.
    choice.native->fail(playback::EngineFailure::damagedPicture(QStringLiteral("bitmap 1 cannot be decoded"), 2));
    QCOMPARE(m_log, QStringList());
    // The wait runs the event loop, which is what lets the postponed hand-over happen. After it
    // `native` must not be used any more.
    QTRY_VERIFY(m_log.contains(QStringLiteral("native released")));
    // The native engine goes before Ruffle gets its first command. Ruffle's own release is absent
    // because `choice` is still alive.
    QCOMPARE(m_log, QStringList{QStringLiteral("native released")} + ruffleCommands);
}

// The movie stays stopped where its script was stopped, as the window shows it; the reason is logged.
void tst_PlayerControl::aStoppedScriptKeepsTheMovieInTheNativeEngine()
{
    Choice choice(m_log);
    choice.engine.setMovie(QStringLiteral("/curso/nativo.swf"));
    choice.engine.play();
    QVERIFY(choice.native);
    m_log.clear();
    QTest::ignoreMessage(QtInfoMsg, "/curso/nativo.swf: script stopped: it ran too long (frame 4)");
    choice.native->fail(playback::EngineFailure::scriptHalted(avm1::Status::TooSlow, 4));
    // A hand-over would be posted to run once the failing call has returned.
    QCoreApplication::processEvents();
    // An empty list means neither a release of the native engine nor any command to Ruffle, even
    // after the pending events have run.
    QCOMPARE(m_log, QStringList());
}

int main(int argc, char **argv)
{
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        tst_PlayerControl suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_playercontrol.moc"
