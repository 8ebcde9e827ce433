#include "tests/player/playerharness.h"

#include "base/errors.h"
#include "player/controldata.h"
#include "player/playerengine.h"
#include "player/tfrmvideo.h"
#include "player/tshockwaveflash.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// An engine that writes down every command it gets, and its own release.
class RecordingEngine final : public player::PlayerEngine
{
public:
    RecordingEngine(QWidget *parent, QStringList &log) : m_widget(new QWidget(parent)), m_log(log) {}
    ~RecordingEngine() override { m_log.append(QStringLiteral("released")); }

    void takeSettings(const player::PlayerSettings &s) override
    {
        m_log.append(QStringLiteral("settings %1 %2 %3 %4 %5")
                         .arg(s.windowMode, s.quality, s.scale, s.allowNetworking,
                              s.allowFullScreen ? QStringLiteral("fullscreen") : QStringLiteral("no-fullscreen")));
    }
    void setMovie(const QString &moviePath) override { m_log.append(QStringLiteral("movie ") + moviePath); }
    void play() override { m_log.append(QStringLiteral("play")); }
    void halt() override { m_log.append(QStringLiteral("halt")); }
    QWidget *widget() override { return m_widget; }

private:
    QWidget *m_widget;
    QStringList &m_log;
};

} // namespace

// The player window and its control driving an engine, seen from the engine's side.
class tst_PlayerControl final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowCommandsTheEngineInOrder();
    void eachPlayGetsAFreshEngine();
    void malformedSettingsFailTheFirstCommand();
    void engineThatCannotStartFailsTheWindow();

private:
    QStringList m_log;
};

void tst_PlayerControl::init()
{
    m_log.clear();
    player::setEngineFactory([this](QWidget *parent) { return std::make_unique<RecordingEngine>(parent, m_log); });
}

void tst_PlayerControl::cleanup() { player::setEngineFactory({}); }

void tst_PlayerControl::windowCommandsTheEngineInOrder()
{
    QStringList logWhileShown;
    {
        TfrmVideo window(nullptr);
        QVERIFY(m_log.isEmpty());
        harness::playWhileShown(window, QStringLiteral("/curso/Demo 1.swf"), QSize(774, 608),
                                [&] { logWhileShown = m_log; });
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
        TfrmVideo window(nullptr);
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
    QCOMPARE(m_log, onePlay + onePlay);
}

void tst_PlayerControl::malformedSettingsFailTheFirstCommand()
{
    QByteArray block = player::storedControlData();
    block[0] = 'X';
    TShockwaveFlash control(nullptr, block);
    QVERIFY_THROWS_EXCEPTION(Error, control.setPlaying(false));
    QVERIFY_THROWS_EXCEPTION(Error, control.setMovie(QStringLiteral("/curso/Demo 1.swf")));
    QCOMPARE(m_log, QStringList());
}

void tst_PlayerControl::engineThatCannotStartFailsTheWindow()
{
    player::setEngineFactory([](QWidget *) -> std::unique_ptr<player::PlayerEngine> {
        throw Error(QStringLiteral("No fue posible iniciar el reproductor de video."));
    });
    QVERIFY_THROWS_EXCEPTION(Error, TfrmVideo window(nullptr));
    for (const QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

int main(int argc, char **argv)
{
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        tst_PlayerControl suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_playercontrol.moc"
