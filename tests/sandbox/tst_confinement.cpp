/*
 * Checks by trial what a process can still do once sandbox::confineToFolder has confined it.
 * initTestCase lays out temporary folders, files, links and two listening sockets, and m_places
 * carries their paths and port to the tests. runConfined runs one attempt in a forked, confined
 * child; the attempt's Outcome comes back as the exit status and the confinement's summary through
 * a pipe. expect turns these into a pass, a failure or a skip. The file and socket attempts tell a
 * refusal from other errors by errno, so they consult fromResult before they close anything.
 */
#include "sandbox/confinement.h"
#include "tests/support/pipesinkrecorder.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

// Each row forks a child that confines itself to a movie folder of its own, as the engine process
// does first in main(), tries one thing and says by its exit status how it went. The child makes
// its own Qt application object after confining itself, as the engine process does.
namespace {

// The values double as exit statuses, so they have to stay distinct and within 0 to 255, which is
// what WEXITSTATUS can give back. Unconfined means that the attempt was not run at all.
enum class Outcome { Allowed = 0, Denied = 1, Failed = 2, Unconfined = 3 };

struct Places
{
    QString movieFolder;
    QString otherFolder;
    QString home;
    QString runtimeFolder;
    QString localListener;
    quint16 tcpPort = 0;
};

// Reads errno as the failed call left it, so it has to run before close or another call that may
// overwrite it. EACCES and EPERM count as a refusal; ENOENT, for one, gives Failed, so a missing
// file cannot pass for a denied one.
Outcome fromResult(bool succeeded)
{
    if (succeeded)
        return Outcome::Allowed;
    return errno == EACCES || errno == EPERM ? Outcome::Denied : Outcome::Failed;
}

// Reads a byte as well as opening, so Allowed means that the contents can be had. The file must
// not be empty: at its end read returns 0 and sets no errno for fromResult to judge.
Outcome readFile(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    const bool succeeded = fd >= 0 && read(fd, &byte, 1) == 1;
    const Outcome outcome = fromResult(succeeded);
    if (fd >= 0)
        close(fd);
    return outcome;
}

Outcome openForWriting(const QString &path, int flags)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | flags, 0600);
    const bool succeeded = fd >= 0 && write(fd, "x", 1) == 1;
    const Outcome outcome = fromResult(succeeded);
    if (fd >= 0)
        close(fd);
    return outcome;
}

Outcome openSocket(int domain, int type)
{
    const int fd = socket(domain, type | SOCK_CLOEXEC, 0);
    const Outcome outcome = fromResult(fd >= 0);
    if (fd >= 0)
        close(fd);
    return outcome;
}

// A refusal may come from socket or from connect, and either ends as Denied. The port needs a live
// listener, because ECONNREFUSED would count as Failed and say nothing about the confinement.
Outcome connectTcp(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fromResult(false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const Outcome outcome = fromResult(connected);
    close(fd);
    return outcome;
}

Outcome connectLocal(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fromResult(false);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is not copied over, so the path ends in a null.
    // initTestCase checks that the listener's path fits, so it is not cut here.
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const Outcome outcome = fromResult(connected);
    close(fd);
    return outcome;
}

Outcome makeSocketPair()
{
    int pair[2];
    const Outcome outcome = fromResult(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0);
    if (outcome == Outcome::Allowed) {
        close(pair[0]);
        close(pair[1]);
    }
    return outcome;
}

// QCoreApplication takes the count by reference and needs it and the arguments for as long as it
// lives, hence static storage.
int applicationArgumentCount = 1;
char applicationName[] = "tst_confinement";
char *applicationArguments[] = {applicationName, nullptr};

// Text in the default font and a filled shape, painted on the offscreen platform. Without its font
// files Qt still paints text, in boxes of one width: narrow and wide letters tell a real font.
Outcome paintTextAndShapes()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(applicationArgumentCount, applicationArguments);
    const QFont font(QString(), 24);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(QStringLiteral("iiii")) >= metrics.horizontalAdvance(QStringLiteral("MMMM")))
        return Outcome::Denied;
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Shares its pixels with image until the painter writes there and image detaches, so this copy
    // stays white for the comparison at the end.
    const QImage blank = image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        [] {
            QPainterPath ellipse;
            ellipse.addEllipse(4, 4, 30, 30);
            return ellipse;
        }(),
        Qt::red);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Lección"));
    painter.end();
    return image == blank ? Outcome::Denied : Outcome::Allowed;
}

// Half a second of a loud 440 Hz tone, handed to the default sink and played out.
Outcome playTone()
{
    QCoreApplication application(applicationArgumentCount, applicationArguments);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return Outcome::Denied;
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioSink sink(device, format);
    // 44100 / 2 is 22050 frames of two 16-bit samples, 4 bytes a frame, which makes 88200 bytes.
    QByteArray tone(44100 / 2 * 4, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(tone.data());
    for (int frame = 0; frame < 44100 / 2; ++frame)
        samples[2 * frame] = samples[2 * frame + 1] = qint16(20000 * std::sin(2 * M_PI * 440 * frame / 44100.0));
    QIODevice *output = sink.start();
    if (!output || sink.error() != QAudio::NoError)
        return Outcome::Denied;
    qsizetype written = 0;
    // The sink takes only what its buffer has room for, so the tone goes in by pieces. The loop
    // gives up after 400 waits of 10 ms, about 4 seconds, and a write that returns -1 counts as 0.
    for (int wait = 0; wait < 400 && written < tone.size(); ++wait) {
        written += std::max<qint64>(0, output->write(tone.constData() + written, tone.size() - written));
        QTest::qWait(10);
    }
    for (int wait = 0; wait < 200 && sink.state() == QAudio::ActiveState; ++wait)
        QTest::qWait(10);
    return written == tone.size() && sink.error() != QAudio::OpenError ? Outcome::Allowed : Outcome::Denied;
}

// Names the mechanism a row depends on: runConfined looks at filesConfined for Landlock and at
// socketsLocalOnly for SocketFilter before it runs the attempt.
enum class Needs { Landlock, SocketFilter };
enum class Before { Nothing, SecondThread };

struct Row
{
    const char *name;
    Needs needs;
    Before before;
    Outcome (*attempt)(const Places &);
    Outcome expected;
};

// Rows that expect Allowed guard against a confinement too tight to work in, the others against
// one too loose. The link rows differ in where they lead: escape.swf lies in the movie folder but
// opens secret.swf in the other one, and Landlock judges the file reached, not the link.
constexpr std::array rows = {
    Row{"a file in the movie folder can be read", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return readFile(at.movieFolder + "/movie.swf"); }, Outcome::Allowed},
    Row{"a link inside the movie folder to a file inside it can be followed", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return readFile(at.movieFolder + "/inside.swf"); }, Outcome::Allowed},
    Row{"a file in another folder cannot be read", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return readFile(at.otherFolder + "/secret.swf"); }, Outcome::Denied},
    Row{"a file in the home folder cannot be read", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return readFile(at.home + "/notes.txt"); }, Outcome::Denied},
    Row{"a link in the movie folder to a file outside cannot be followed", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return readFile(at.movieFolder + "/escape.swf"); }, Outcome::Denied},
    Row{"a font in the home folder can be read", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return readFile(at.home + "/.fonts/font.pfb"); }, Outcome::Allowed},
    Row{"a file cannot be made in the movie folder", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return openForWriting(at.movieFolder + "/new.swf", O_CREAT | O_EXCL); },
        Outcome::Denied},
    Row{"a file in the movie folder cannot be written", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return openForWriting(at.movieFolder + "/movie.swf", 0); }, Outcome::Denied},
    Row{"a font in the home folder cannot be written", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return openForWriting(at.home + "/.fonts/font.pfb", 0); }, Outcome::Denied},
    Row{"a file can be made in the runtime folder", Needs::Landlock, Before::Nothing,
        [](const Places &at) { return openForWriting(at.runtimeFolder + "/made", O_CREAT); }, Outcome::Allowed},
    Row{"the null device can be written", Needs::Landlock, Before::Nothing,
        [](const Places &) { return openForWriting(QStringLiteral("/dev/null"), 0); }, Outcome::Allowed},
    Row{"text and shapes can still be painted", Needs::Landlock, Before::Nothing,
        [](const Places &) { return paintTextAndShapes(); }, Outcome::Allowed},
    Row{"a TCP connection to a listener on this computer is refused", Needs::SocketFilter, Before::Nothing,
        [](const Places &at) { return connectTcp(at.tcpPort); }, Outcome::Denied},
    Row{"a UDP socket is refused", Needs::SocketFilter, Before::Nothing,
        [](const Places &) { return openSocket(AF_INET, SOCK_DGRAM); }, Outcome::Denied},
    Row{"an IPv6 socket is refused", Needs::SocketFilter, Before::Nothing,
        [](const Places &) { return openSocket(AF_INET6, SOCK_STREAM); }, Outcome::Denied},
    Row{"a pair of local sockets can be made", Needs::SocketFilter, Before::Nothing,
        [](const Places &) { return makeSocketPair(); }, Outcome::Allowed},
    Row{"a local listener outside the movie folder can be reached", Needs::SocketFilter, Before::Nothing,
        [](const Places &at) { return connectLocal(at.localListener); }, Outcome::Allowed},
    Row{"a UDP socket is refused on a thread started before", Needs::SocketFilter, Before::SecondThread,
        [](const Places &) { return openSocket(AF_INET, SOCK_DGRAM); }, Outcome::Denied},
};

void writeAll(int fd, const QByteArray &text)
{
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t wrote = write(fd, text.constData() + done, text.size() - done);
        if (wrote <= 0)
            return;
        done += wrote;
    }
}

struct ChildResult
{
    // As a wait status, -1 does not read as a normal exit, so a child that could not be started
    // fails in expect.
    int status = -1;
    QString summary;
};

// Runs `attempt` in a confined child, on its main thread or on a thread it started before it confined
// itself; the child's summary of its confinement comes back through a pipe. A child that needs a
// mechanism the confinement lacks ends with Unconfined.
ChildResult runConfined(const Places &places, Needs needs, Before before, Outcome (*attempt)(const Places &))
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        qputenv("HOME", QFile::encodeName(places.home));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(places.runtimeFolder));
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XAUTHORITY"})
            qunsetenv(variable);
        std::packaged_task<Outcome()> task([&] { return attempt(places); });
        std::future<Outcome> outcome = task.get_future();
        std::promise<void> confined;
        std::thread earlier;
        // The thread has to exist before confineToFolder is called, to show whether the
        // confinement reaches it too. It waits at ready until the promise is set, so the attempt
        // still runs after the confinement.
        if (before == Before::SecondThread)
            earlier = std::thread([&task, ready = confined.get_future()] {
                ready.wait();
                task();
            });
        const sandbox::Confinement confinement = sandbox::confineToFolder(places.movieFolder);
        writeAll(channel[1], confinement.summary().toUtf8());
        close(channel[1]);
        // _exit runs no destructors or exit handlers inherited from the test process. It also ends
        // a thread still waiting at ready, whose joinable std::thread would call std::terminate if
        // it were destroyed.
        if (!(needs == Needs::Landlock ? confinement.filesConfined : confinement.socketsLocalOnly))
            _exit(int(Outcome::Unconfined));
        if (earlier.joinable()) {
            confined.set_value();
            earlier.join();
        } else {
            task();
        }
        _exit(int(outcome.get()));
    }
    // The parent has to give up its own copy of the write end, or the read below would never meet
    // the end of the data.
    close(channel[1]);
    ChildResult result;
    QByteArray summary;
    char buffer[512];
    // The pipe is emptied before waitpid, because a child blocked on a full pipe would not end
    // while the parent waited for it.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        summary.append(buffer, got);
    close(channel[0]);
    result.summary = QString::fromUtf8(summary);
    // After a failed fork child is -1, which waitpid would take to mean any child, so the status
    // is left alone.
    if (child > 0)
        waitpid(child, &result.status, 0);
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class tst_Confinement final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aConfinedProcessIsAllowedOnlyWhatItNeeds_data();
    void aConfinedProcessIsAllowedOnlyWhatItNeeds();
    void aConfinedProcessStillPlaysSound();
    void aSecondThreadLeavesTheFilesOpenAndIsReported();

private:
    void expect(const ChildResult &result, Outcome expected);

    QTemporaryDir m_movieFolder;
    QTemporaryDir m_otherFolder;
    QTemporaryDir m_home;
    QTemporaryDir m_runtimeFolder;
    Places m_places;
    int m_tcpListener = -1;
    int m_localListener = -1;
};

void tst_Confinement::initTestCase()
{
    QVERIFY(m_movieFolder.isValid() && m_otherFolder.isValid() && m_home.isValid() && m_runtimeFolder.isValid());
    m_places = {m_movieFolder.path(),
                m_otherFolder.path(),
                m_home.path(),
                m_runtimeFolder.path(),
                m_otherFolder.filePath("channel"),
                0};
    const auto writeFile = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("FWS") == 3;
    };
    QVERIFY(writeFile(m_movieFolder.filePath("movie.swf")));
    QVERIFY(writeFile(m_otherFolder.filePath("secret.swf")));
    QVERIFY(writeFile(m_home.filePath("notes.txt")));
    QVERIFY(QDir(m_home.path()).mkdir(".fonts"));
    QVERIFY(writeFile(m_home.filePath(".fonts/font.pfb")));
    QVERIFY(QFile::link(m_movieFolder.filePath("movie.swf"), m_movieFolder.filePath("inside.swf")));
    QVERIFY(QFile::link(m_otherFolder.filePath("secret.swf"), m_movieFolder.filePath("escape.swf")));

    m_tcpListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, so the kernel picks a free one and getsockname tells
    // which; ntohs gives it the host order that connectTcp starts from.
    QVERIFY(bind(m_tcpListener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(listen(m_tcpListener, 4) == 0);
    QVERIFY(getsockname(m_tcpListener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    m_places.tcpPort = ntohs(address.sin_port);

    m_localListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_places.localListener);
    QVERIFY(path.size() < qsizetype(sizeof local.sun_path));
    std::strcpy(local.sun_path, path.constData());
    QVERIFY(bind(m_localListener, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0);
    // Nobody calls accept: the kernel completes a connection by itself while the queue has room,
    // which is enough for connect to succeed.
    QVERIFY(listen(m_localListener, 4) == 0);
}

void tst_Confinement::cleanupTestCase()
{
    close(m_tcpListener);
    close(m_localListener);
}

// The order of the checks matters. A child killed by a signal has no exit status to read,
// Unconfined says nothing about the attempt and so skips the test, and Failed is reported with its
// reason before the outcomes are compared.
void tst_Confinement::expect(const ChildResult &result, Outcome expected)
{
    QVERIFY2(WIFEXITED(result.status), qPrintable("the child did not end normally; " + result.summary));
    const auto outcome = Outcome(WEXITSTATUS(result.status));
    if (outcome == Outcome::Unconfined)
        QSKIP(qPrintable("this kernel cannot confine the process that way; " + result.summary));
    QVERIFY2(outcome != Outcome::Failed, qPrintable("the attempt failed otherwise than by refusal; " + result.summary));
    QCOMPARE(outcome, expected);
}

void tst_Confinement::aConfinedProcessIsAllowedOnlyWhatItNeeds_data()
{
    QTest::addColumn<int>("row");
    for (std::size_t row = 0; row < rows.size(); ++row)
        QTest::newRow(rows[row].name) << int(row);
}

void tst_Confinement::aConfinedProcessIsAllowedOnlyWhatItNeeds()
{
    QFETCH(int, row);
    const Row &tried = rows[row];
    expect(runConfined(m_places, tried.needs, tried.before, tried.attempt), tried.expected);
}

void tst_Confinement::aConfinedProcessStillPlaysSound()
{
    const QString fifo = qEnvironmentVariable("ZAFREL_SOUND_FIFO");
    // PULSE_SERVER is not among the variables runConfined clears, so the child inherits it and
    // finds the same server.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || fifo.isEmpty())
        QSKIP("no sound server of the test's own: run under tests/support/run-with-sound-server.sh");
    testsupport::PipeSinkRecorder recorder(fifo);
    QVERIFY(recorder.isOpen());
    const auto start = testsupport::PipeSinkRecorder::Clock::now();
    expect(runConfined(m_places, Needs::Landlock, Before::Nothing, [](const Places &) { return playTone(); }),
           Outcome::Allowed);
    // The child can only say that its sink took the bytes; this asks whether sound came out at the
    // other end. The tone peaks at 20000, above the 10000 given here.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.firstLoud(start, 10000).has_value(), 5000);
}

// The secret is expected to be readable here. The call names SocketFilter because with Landlock
// the child would end as Unconfined when filesConfined is false, and the read would not be tried.
// The threads counted are the child's main one and the one started earlier.
void tst_Confinement::aSecondThreadLeavesTheFilesOpenAndIsReported()
{
    const ChildResult result = runConfined(m_places, Needs::SocketFilter, Before::SecondThread,
                                           [](const Places &at) { return readFile(at.otherFolder + "/secret.swf"); });
    expect(result, Outcome::Allowed);
    QVERIFY2(result.summary.contains("2 threads are running"), qPrintable(result.summary));
}

// The test process makes no application object, since a forked child would inherit it and a
// process may have only one at a time.
QTEST_APPLESS_MAIN(tst_Confinement)
#include "tst_confinement.moc"
