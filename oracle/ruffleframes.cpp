#include "oracle/ruffleframes.h"

#include "oracle/framestepper.h"
#include "oracle/wrappermovie.h"
#include "player/ruffle/playerprocess.h"
#include "player/ruffle/schemerequest.h"
#include "swf/movie.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <optional>

namespace oracle {

namespace {

using Result = RuffleFrames::Result;
using Status = Result::Status;

// How long the page may show no progress before the movie counts as stalled.
constexpr int stallTimeoutMs = 60000;

struct QualityName
{
    RuffleFrames::Quality quality;
    const char *name;
};

// Each Quality needs an entry here, because qualityName() treats a value it does not find as
// unreachable.
constexpr std::array qualityNames = {
    QualityName{RuffleFrames::Quality::Low, "low"},
    QualityName{RuffleFrames::Quality::Medium, "medium"},
    QualityName{RuffleFrames::Quality::High, "high"},
};

// The engine's option value for a quality.
QString qualityName(RuffleFrames::Quality quality)
{
    for (const QualityName &entry : qualityNames)
        if (entry.quality == quality)
            return QString::fromLatin1(entry.name);
    Q_UNREACHABLE();
}

// A JSON document holds an array or an object, not a bare value, so the value is wrapped in an
// array and the brackets are cut off: the text a"b becomes ["a\"b"] and then "a\"b". The result
// can stand in a script as a literal, with its quotes already escaped.
QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

Result refused(const QString &reason) { return {Status::Refused, reason}; }

// A path on one line, its line breaks written as "\n", for a one-line message.
QString oneLine(QString text)
{
    // The pair goes first: replaced one by one, "\r\n" would come out as two breaks instead of
    // one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return text;
}

// The options the player gives the engine, plus those that keep a stepped run steady: the canvas
// renderer on every machine unless WebGL is asked for, no ticking of its own while the page is hidden.
QJsonObject engineOptions(RuffleFrames::Quality quality, const RuffleFrames::Extras &extras)
{
    QJsonObject options{
        {QStringLiteral("scale"), QStringLiteral("showAll")},
        {QStringLiteral("letterbox"), QStringLiteral("on")},
        {QStringLiteral("wmode"), QStringLiteral("window")},
        {QStringLiteral("quality"), qualityName(quality)},
        {QStringLiteral("allowNetworking"), QStringLiteral("all")},
        {QStringLiteral("allowFullscreen"), false},
        {QStringLiteral("splashScreen"), false},
        {QStringLiteral("unmuteOverlay"), QStringLiteral("hidden")},
        {QStringLiteral("contextMenu"), QStringLiteral("off")},
        {QStringLiteral("preferredRenderer"), extras.webgl ? QStringLiteral("wgpu-webgl") : QStringLiteral("canvas")},
        {QStringLiteral("backgroundExecutionMode"), QStringLiteral("none")},
        {QStringLiteral("base"), player::movieFolderUrl().toString(QUrl::FullyEncoded)},
    };
    if (extras.playerVersion > 0)
        options.insert(QStringLiteral("playerVersion"), extras.playerVersion);
    return options;
}

QString engineSaid(const QVariantMap &report)
{
    // simplified() turns line breaks into spaces, which keeps Result::message on one line.
    const QString error = report.value(QStringLiteral("error")).toString().simplified();
    return error.isEmpty() ? QStringLiteral("no answer") : error;
}

std::optional<StageInfo> stageOf(const QVariantMap &metadata)
{
    StageInfo stage;
    stage.size =
        QSizeF(metadata.value(QStringLiteral("width")).toDouble(), metadata.value(QStringLiteral("height")).toDouble());
    stage.frameRate = metadata.value(QStringLiteral("frameRate")).toDouble();
    stage.swfVersion = metadata.value(QStringLiteral("swfVersion")).toInt();
    const QString background = metadata.value(QStringLiteral("backgroundColor")).toString();
    // Without a colour in the metadata the stage keeps the default background of StageInfo.
    if (!background.isEmpty())
        stage.background = QColor(background);
    // Missing or unreadable numbers arrive here as 0, so they are turned down together with a
    // stage that has no area.
    if (stage.size.isEmpty() || stage.frameRate <= 0)
        return std::nullopt;
    return stage;
}

// The address Ruffle's own tests give a movie: its name in the root of file:.
QString fileAddressOf(const QString &moviePath)
{
    return QStringLiteral("file:///") +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(moviePath).fileName(), "!$&'()*+,;=:@"));
}

QString markerText()
{
    // The number is padded to 16 hexadecimal digits, so 255 gives
    // "zafrel-frame-00000000000000ff:". Being random, it keeps a movie's own traces from being
    // taken for the marker.
    return QStringLiteral("zafrel-frame-%1:").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// The engine's own PNG file of the picture, written as it is: decoding and encoding it again would
// cost more than the frame.
QByteArray pngOf(const QVariantMap &capture)
{
    static const QLatin1String prefix("data:image/png;base64,");
    const QString png = capture.value(QStringLiteral("png")).toString();
    // An empty array has no valid picture size, so writeCaptures() reports it as a missing
    // picture.
    if (!png.startsWith(prefix))
        return {};
    return QByteArray::fromBase64(png.mid(prefix.size()).toLatin1());
}

QSize pngSize(const QByteArray &png)
{
    // The reader takes the size from the file's header, so the pixels need not be decoded for the
    // check.
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "PNG");
    return reader.canRead() ? reader.size() : QSize();
}

bool holdsStreamSound(const std::vector<swf::Tag> &tags)
{
    return std::any_of(tags.cbegin(), tags.cend(), [](const swf::Tag &tag) {
        return tag.is(swf::TagCode::SoundStreamHead) || tag.is(swf::TagCode::SoundStreamHead2) ||
               holdsStreamSound(tag.children);
    });
}

// Whether the movie has a stream sound on its timeline or in a clip; a file that does not parse
// counts as having none, the engine then says what it makes of it.
bool hasStreamSound(const QString &moviePath)
{
    QFile file(moviePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const swf::Result<swf::Movie> movie = swf::parseMovie(file.readAll());
    return movie && holdsStreamSound(movie->tags);
}

// One call: the movie's stage from a first load, then the stepped run.
class Run final
{
    Q_DISABLE_COPY_MOVE(Run)

public:
    Run(const QString &moviePath, QSize outputSize, RuffleFrames::Quality quality, const QList<int> &frames,
        const QString &outDir, QTextStream *trace, const QString &engineFolder, const RuffleFrames::Extras &extras)
        : m_moviePath(moviePath), m_outputSize(outputSize), m_options(engineOptions(quality, extras)), m_frames(frames),
          m_outDir(outDir), m_trace(trace), m_extras(extras), m_stepper(engineFolder)
    {
    }

    Result go()
    {
        if (!m_stepper.open())
            return refused(QStringLiteral("the web engine does not start"));
        m_stepper.serveMovieFolder(QFileInfo(m_moviePath).absolutePath());
        const std::optional<StageInfo> stage = probe();
        if (!stage)
            return m_failure;
        const QSize viewSize = m_outputSize.isEmpty() ? stage->size.toSize() : m_outputSize;
        if (viewSize.isEmpty() || !m_stepper.resize(viewSize))
            return refused(
                QStringLiteral("the view does not take the size %1×%2").arg(viewSize.width()).arg(viewSize.height()));
        m_viewSize = viewSize;
        m_streamSound = hasStreamSound(m_moviePath);
        return play(*stage);
    }

private:
    std::optional<StageInfo> probe()
    {
        QJsonObject options = m_options;
        options.insert(QStringLiteral("url"), player::movieUrl(m_moviePath).toString(QUrl::FullyEncoded));
        // The value of this script is not used; the outcome comes through the reports that
        // follow() collects.
        m_stepper.evaluate(QStringLiteral("zafrelFrames.probe(%1)").arg(jsonText(options)));
        QVariantMap metadata;
        const bool answered = m_stepper.follow(
            [&](const QVariantMap &report) {
                const QString phase = report.value(QStringLiteral("phase")).toString();
                if (phase == QLatin1String("failed")) {
                    // Returning true here means "stop polling", not success. The metadata stays
                    // empty, which makes probe() return none and go() hand back this reason.
                    m_failure = refused(QStringLiteral("the engine refuses the movie: %1").arg(engineSaid(report)));
                    return true;
                }
                metadata = report.value(QStringLiteral("metadata")).toMap();
                return phase == QLatin1String("probed");
            },
            stallTimeoutMs);
        if (!answered) {
            m_failure = refused(QStringLiteral("the engine does not finish loading the movie"));
            return std::nullopt;
        }
        // Reached after a refusal, with the reason already in m_failure, or when the engine
        // reports no metadata, where the initial text of m_failure stands.
        if (metadata.isEmpty())
            return std::nullopt;
        m_actionScript3 = metadata.value(QStringLiteral("isActionScript3")).toBool();
        const std::optional<StageInfo> stage = stageOf(metadata);
        if (!stage)
            m_failure = refused(QStringLiteral("the movie has no valid stage or frame rate"));
        return stage;
    }

    // A movie plays as it is, in level 0 as in Flash, one frame a step once the engine has it. In
    // level 0 a stream sound moves the engine's frame clock off the steps, so a movie with one plays
    // inside the stepping movie, in level 1, which counts the frames as they run. That movie is
    // written in ActionScript 1 and cannot host ActionScript 3, nor follow a movie that replaces it
    // in level 0: such movies play as they are after all.
    Result play(const StageInfo &stage)
    {
        if (m_streamSound && !m_actionScript3) {
            const std::optional<Result> counted = playOnce(stage, Counting::Markers);
            if (counted)
                return *counted;
        }
        return playOnce(stage, Counting::Steps).value_or(refused(QStringLiteral("the engine loses the movie")));
    }

    // Markers plays the movie inside the stepping movie, which is given the marker text; Steps
    // loads the movie itself.
    enum class Counting { Markers, Steps };

    // The result, or none when the stepping movie lost the movie and the run should play it as it is.
    std::optional<Result> playOnce(const StageInfo &stage, Counting counting)
    {
        QList<int> wanted = m_frames;
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        QJsonArray frameList;
        for (const int frame : wanted)
            frameList.append(frame);

        const QString servedUrl = player::movieUrl(m_moviePath).toString(QUrl::FullyEncoded);
        const QString movieUrl = m_extras.fileAddress ? fileAddressOf(m_moviePath) : servedUrl;
        const QString marker = markerText();
        QJsonObject options = m_options;
        // The page fetches what a file: address names from the folder served in its place.
        const QString servedFolder =
            m_extras.fileAddress ? options.value(QStringLiteral("base")).toString() : QString();
        if (m_extras.fileAddress)
            options.insert(QStringLiteral("base"), QStringLiteral("file:///"));
        QByteArray wrapper;
        if (counting == Counting::Steps)
            options.insert(QStringLiteral("url"), movieUrl);
        else
            wrapper = wrapperMovie(stage, movieUrl, marker);
        m_stepper.evaluate(QStringLiteral("zafrelFrames.play(%1, %2, %3, %4, %5, %6, %7, %8)")
                               .arg(jsonText(options), jsonText(QString::fromLatin1(wrapper.toBase64())),
                                    jsonText(marker), jsonText(frameList), jsonText(m_extras.input),
                                    jsonText(m_extras.logFetch), jsonText(movieUrl), jsonText(servedFolder)));
        std::optional<Result> result;
        QStringList traces;
        const bool answered = m_stepper.follow(
            [&](const QVariantMap &report) {
                const QByteArray json = report.value(QStringLiteral("traces")).toString().toUtf8();
                for (const QJsonValue &text : QJsonDocument::fromJson(json).array())
                    traces.append(text.toString());
                if (const QString problem = writeCaptures(report); !problem.isEmpty()) {
                    result = Result{Status::Unreadable, problem};
                    return true;
                }
                const QString phase = report.value(QStringLiteral("phase")).toString();
                if (phase == QLatin1String("lost")) {
                    result.reset();
                    return true;
                }
                if (phase == QLatin1String("failed")) {
                    result = refused(QStringLiteral("the engine stopped at frame %1: %2")
                                         .arg(report.value(QStringLiteral("shown")).toInt() + 1)
                                         .arg(engineSaid(report)));
                    return true;
                }
                result = Result{};
                return phase == QLatin1String("done");
            },
            stallTimeoutMs);
        if (!answered)
            return refused(QStringLiteral("the engine does not advance the movie"));
        if (result && m_trace) {
            for (const QString &text : traces)
                *m_trace << text << '\n';
            m_trace->flush();
        }
        return result;
    }

    // The problem, or empty when every picture was written.
    QString writeCaptures(const QVariantMap &report)
    {
        for (const QVariant &entry : report.value(QStringLiteral("captures")).toList()) {
            const QVariantMap capture = entry.toMap();
            const QByteArray png = pngOf(capture);
            const QSize size = pngSize(png);
            if (!size.isValid())
                return QStringLiteral("the engine gives no picture");
            // Catches a picture taken at another size than the view's, before anything is written
            // for that frame.
            if (size != m_viewSize)
                return QStringLiteral("the engine gives %1×%2 instead of %3×%4")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(m_viewSize.width())
                    .arg(m_viewSize.height());
            const QString path =
                QDir(m_outDir).filePath(QStringLiteral("%1.png").arg(capture.value(QStringLiteral("frame")).toInt()));
            // The bytes go to a temporary file that takes the final name at commit(), so a failed
            // write leaves no half picture under that name.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
                return QStringLiteral("cannot write %1").arg(oneLine(QDir::toNativeSeparators(path)));
        }
        return {};
    }

    const QString m_moviePath;
    const QSize m_outputSize;
    const QJsonObject m_options;
    const QList<int> m_frames;
    const QString m_outDir;
    QTextStream *const m_trace = nullptr;
    const RuffleFrames::Extras m_extras;
    QSize m_viewSize;
    bool m_actionScript3 = false;
    bool m_streamSound = false;
    FrameStepper m_stepper;
    // Starts with a reason, so go() has something to return even when probe() ends without setting
    // one.
    Result m_failure = refused(QStringLiteral("the engine gives no stage for the movie"));
};

} // namespace

void RuffleFrames::prepareCommandLineProcess()
{
    // A variable that is set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before prepareProcess(), so messages from that call are dropped as well. The
    // handler serves the whole process, and the tool's own qWarning() lines would vanish too.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    player::prepareProcess();
}

RuffleFrames::Result RuffleFrames::render(const QString &moviePath, QSize outputSize, Quality quality,
                                          const QList<int> &frames, const QString &outDir, QTextStream *trace,
                                          const QString &engineFolder, const Extras &extras)
{
    const QString shownPath = oneLine(QDir::toNativeSeparators(moviePath));
    if (!QFileInfo(moviePath).isFile())
        return {Status::Unreadable, QStringLiteral("no file %1").arg(shownPath)};
    if (QFile file(moviePath); !file.open(QIODevice::ReadOnly))
        return {Status::Unreadable, QStringLiteral("cannot read %1").arg(shownPath)};
    if (frames.isEmpty() || std::any_of(frames.cbegin(), frames.cend(), [](int frame) { return frame < 1; }))
        return refused(QStringLiteral("frames are counted from 1"));
    if (!QDir().mkpath(outDir))
        return {Status::Unreadable,
                QStringLiteral("cannot create the folder %1").arg(oneLine(QDir::toNativeSeparators(outDir)))};
    return Run(QFileInfo(moviePath).absoluteFilePath(), outputSize, quality, frames, outDir, trace, engineFolder,
               extras)
        .go();
}

} // namespace oracle
