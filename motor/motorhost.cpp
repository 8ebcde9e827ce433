/*
 * Plays one movie in this process and speaks with the launcher in messages. start() loads the
 * movie, answers that it is loaded or refused, and then listens; each message reaches handle(),
 * which drives the play. Pictures go through two shared buffers: sendPicture() paints the one not
 * on show and announces it, and the launcher's shown message allows the next. At most one frame of
 * a pair of buffers is thus unanswered, and changes in between merge into one later picture.
 */
#include "motor/motorhost.h"

#include "playback/moviefile.h"
#include "player/native/nativeengine.h"
#include "player/native/nativeplay.h"
#include "player/process/sharedpicture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPainter>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace motor {

namespace {

using namespace player::channel;

// How often the process says it is alive while its loop turns; the launcher gives up after a few
// silent seconds.
constexpr int beatMs = 1000;

// Beats from a thread of its own while the loop is busy loading the movie.
class LoadBeat final
{
    Q_DISABLE_COPY_MOVE(LoadBeat)

public:
    LoadBeat()
        : m_thread([this] {
              // The wait ends with false after each full interval, which sends a beat, and with
              // true once m_over is set, which ends the loop. A load of 2.5 seconds gives two
              // beats, a load under one second none.
              std::unique_lock lock(m_mutex);
              while (!m_done.wait_for(lock, std::chrono::milliseconds(beatMs), [this] { return m_over; }))
                  LauncherLink::say(QLatin1String(beatCommand));
          })
    {
    }
    ~LoadBeat()
    {
        {
            // The flag changes under the mutex so that the thread cannot test it, miss the
            // notification and then sleep through another interval. Joining afterwards keeps the
            // members alive until the thread is done with them.
            const std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    // Declared last because the thread starts in the constructor and uses the members above at
    // once.
    std::thread m_thread;
};

} // namespace

MotorHost::MotorHost() : m_link([this](const Message &message) { handle(message); })
{
    m_beat.setInterval(beatMs);
    connect(&m_beat, &QTimer::timeout, this, [] { LauncherLink::say(QLatin1String(beatCommand)); });
}

MotorHost::~MotorHost() = default;

bool MotorHost::start(const QString &moviePath)
{
    playback::LoadResult loaded;
    {
        // The scope ends the beating thread before anything else is said, so none of its beats can
        // follow the answer about the load.
        const LoadBeat beat;
        loaded = playback::loadMovieFile(moviePath);
    }
    if (!loaded.movie) {
        LauncherLink::say(QLatin1String(refusedCommand), failureArguments(*loaded.failure));
        return false;
    }
    m_play = std::make_unique<player::NativePlay>(std::move(loaded.movie));
    m_play->setUrlHandler([](const QUrl &address) {
        LauncherLink::say(QLatin1String(urlCommand), {{QStringLiteral("address"), address.toString()}});
    });
    m_play->setFailureHandler([](const playback::EngineFailure &failure) {
        LauncherLink::say(QLatin1String(failureCommand), failureArguments(failure));
    });
    connect(m_play.get(), &player::NativePlay::pictureChanged, this, &MotorHost::sendPicture);
    connect(m_play.get(), &player::NativePlay::cursorChanged, this, [](Qt::CursorShape shape) {
        LauncherLink::say(QLatin1String(cursorCommand), {{QStringLiteral("shape"), int(shape)}});
    });
    LauncherLink::say(QLatin1String(loadedCommand));
    // Listening starts only now because handle() uses m_play without a test.
    m_link.listen();
    m_beat.start();
    return true;
}

void MotorHost::handle(const Message &message)
{
    const QJsonObject &arguments = message.arguments;
    const QString &command = message.command;
    // Values that are absent read as 0 or as empty text, so these may be read before it is known
    // whether the command has them.
    const QPointF at(arguments.value(QStringLiteral("x")).toDouble(), arguments.value(QStringLiteral("y")).toDouble());
    const QString event = arguments.value(QStringLiteral("event")).toString();
    if (command == QLatin1String(settingsCommand)) {
        m_play->setQuality(player::qualityFromSetting(settingsFrom(arguments).quality));
    } else if (command == QLatin1String(playCommand)) {
        m_play->setRunning(true);
    } else if (command == QLatin1String(haltCommand)) {
        m_play->setRunning(false);
    } else if (command == QLatin1String(areaCommand)) {
        newBuffers(arguments);
    } else if (command == QLatin1String(shownCommand)) {
        // The launcher now shows this buffer, so the other is free to paint. If the picture
        // changed meanwhile, however often, one new frame goes out with the latest state.
        m_shown = arguments.value(QStringLiteral("buffer")).toInt();
        m_sent = false;
        if (m_waiting)
            sendPicture();
    } else if (command == QLatin1String(mouseCommand)) {
        if (event == QLatin1String("move"))
            m_play->mouseMove(at);
        else if (event == QLatin1String("press"))
            m_play->mousePress(at);
        else if (event == QLatin1String("release"))
            m_play->mouseRelease(at);
        else if (event == QLatin1String("leave"))
            m_play->mouseLeave();
    } else if (command == QLatin1String(keyCommand)) {
        const int key = arguments.value(QStringLiteral("key")).toInt();
        const QString text = arguments.value(QStringLiteral("text")).toString();
        if (event == QLatin1String("press"))
            m_play->keyPress(key, text);
        else if (event == QLatin1String("release"))
            m_play->keyRelease(key, text);
    } else if (command == QLatin1String(viewerCommand)) {
        handleViewer(arguments);
    }
}

void MotorHost::handleViewer(const QJsonObject &arguments)
{
    const QString command = arguments.value(QStringLiteral("command")).toString();
    // An absent value reads as false or 0. A quality number is held between Low and High before it
    // becomes the enum.
    const QJsonValue value = arguments.value(QStringLiteral("value"));
    if (command == QLatin1String("plays"))
        m_play->setMoviePlays(value.toBool());
    else if (command == QLatin1String("rewind"))
        m_play->rewind();
    else if (command == QLatin1String("forward"))
        m_play->stepForward();
    else if (command == QLatin1String("back"))
        m_play->stepBack();
    else if (command == QLatin1String("quality"))
        m_play->setQuality(
            playback::Quality(std::clamp(value.toInt(), int(playback::Quality::Low), int(playback::Quality::High))));
    // The menu's checks follow the state the picture goes out with.
    sendPicture();
}

void MotorHost::newBuffers(const QJsonObject &arguments)
{
    const QSize area(arguments.value(QStringLiteral("width")).toInt(),
                     arguments.value(QStringLiteral("height")).toInt());
    // A missing ratio counts as 1, and one of 0.5 is raised to 1. An area of 600 x 400 at ratio
    // 1.5 gets buffers of 900 x 600 pixels.
    const qreal ratio = std::clamp(arguments.value(QStringLiteral("ratio")).toDouble(1.0), 1.0, 4.0);
    const QSize pixels = (QSizeF(area) * ratio).toSize();
    auto first = player::SharedPicture::create(pixels);
    auto second = player::SharedPicture::create(pixels);
    // On failure the old pair, its generation and the old area all stay in use together.
    if (!first || !second ||
        !player::sendDescriptors(player::channel::pictureSocket, {first->descriptor(), second->descriptor()}))
        return;
    m_buffers = {std::move(first), std::move(second)};
    m_ratio = ratio;
    ++m_generation;
    // No buffer of the new pair is on show yet, and no answer to a frame of the old pair is
    // awaited.
    m_shown = -1;
    m_sent = false;
    LauncherLink::say(QLatin1String(buffersCommand), {{QStringLiteral("generation"), m_generation},
                                                      {QStringLiteral("width"), pixels.width()},
                                                      {QStringLiteral("height"), pixels.height()},
                                                      {QStringLiteral("ratio"), ratio}});
    // Comes last, so that a picture change it sets off is painted into the new buffers.
    m_play->setArea(area, ratio);
}

void MotorHost::sendPicture()
{
    // There is nothing to paint into until an area message has brought the first buffers.
    if (!m_buffers[0] || m_play->area().isEmpty())
        return;
    if (m_sent) {
        m_waiting = true;
        return;
    }
    m_waiting = false;
    // With buffer 0 on show this picks 1; with 1 or nothing (-1) on show it picks 0.
    const int buffer = m_shown == 0 ? 1 : 0;
    QImage picture = m_buffers[size_t(buffer)]->image(m_ratio);
    {
        // The scope finishes the painting before the frame is announced. The area is in logical
        // units; the image carries the ratio.
        QPainter painter(&picture);
        m_play->paint(painter, QRect(QPoint(), m_play->area()));
    }
    m_sent = true;
    LauncherLink::say(QLatin1String(frameCommand), {{QStringLiteral("generation"), m_generation},
                                                    {QStringLiteral("buffer"), buffer},
                                                    {QStringLiteral("plays"), m_play->moviePlays()},
                                                    {QStringLiteral("quality"), int(m_play->quality())}});
}

} // namespace motor
