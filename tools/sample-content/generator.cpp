#include "tools/sample-content/generator.h"

#include "tools/sample-content/commandqueue.h"
#include "tools/sample-content/samplecontent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

using samplecontent::Item;

struct Tool
{
    const char *program;
    const char *package;
};
constexpr Tool speechTool = {"espeak-ng", "espeak-ng"};
constexpr Tool movieTool = {"ffmpeg", "ffmpeg"};

// Finds the tool, or adds to the errors in Spanish what to install.
QString locate(const Tool &tool, QStringList *errors)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(tool.program));
    if (path.isEmpty())
        *errors << QStringLiteral("no se encontró el programa «%1», que hace falta para escribir los videos de "
                                  "muestra. Instale el paquete de Debian «%2» (tools/setup.sh lo instala).")
                       .arg(QLatin1String(tool.program), QLatin1String(tool.package));
    return path;
}

// The movie from the still card, the progress strip sliding under a track-wide window and the
// speech, which starts a moment in and is padded with silence. Each picture is decoded once and
// repeated by the filter, which halves the encoding time against looping the input. SWF takes FLV1
// video and MP3 at 22050 Hz. Words in braces are filled in per movie after the split, so blanks in
// paths are safe.
constexpr auto movieArguments = "-nostdin -hide_banner -loglevel error -y -threads 1 "
                                "-i {card} -i {strip} -i {speech} "
                                "-filter_complex {filter} -map [v] -map [a] -t {seconds} "
                                "-c:v flv -q:v 4 -c:a libmp3lame -ar 22050 -ac 1 -b:a 48k -f swf {movie}";
constexpr auto movieFilter = "[0:v]loop=loop=-1:size=1,fps={fps}[card];"
                             "[1:v]loop=loop=-1:size=1,fps={fps},"
                             "crop=w={trackWidth}:h={trackHeight}:x='{trackWidth}*(1-min(t/{seconds}\\,1))':y=0[bar];"
                             "[card][bar]overlay=x={trackX}:y={trackY},format=yuv420p[v];"
                             "[2:a]adelay=delays=300:all=1,apad[a]";

QString filledIn(QString text, const QHash<QString, QString> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

// The spoken line, then the movie.
Chain movieChain(const Item &movie, const QString &work, int index, const QString &espeak, const QString &ffmpeg)
{
    const QString stem = QDir(work).filePath(QString::number(index));
    const QRect track = samplecontent::progressTrack(movie.frameSize);
    const QHash<QString, QString> values = {
        {QStringLiteral("fps"), QString::number(samplecontent::framesPerSecond)},
        {QStringLiteral("seconds"), QString::number(samplecontent::movieSeconds)},
        {QStringLiteral("card"), stem + QStringLiteral(".png")},
        {QStringLiteral("strip"), QDir(work).filePath(QStringLiteral("progress.png"))},
        {QStringLiteral("speech"), stem + QStringLiteral(".wav")},
        {QStringLiteral("movie"), stem + QStringLiteral(".swf")},
        {QStringLiteral("trackWidth"), QString::number(track.width())},
        {QStringLiteral("trackHeight"), QString::number(track.height())},
        {QStringLiteral("trackX"), QString::number(track.x())},
        {QStringLiteral("trackY"), QString::number(track.y())},
    };
    QStringList arguments;
    for (const QString &word : QString::fromLatin1(movieArguments).split(QLatin1Char(' ')))
        arguments << (word == QLatin1String("{filter}") ? filledIn(QString::fromLatin1(movieFilter), values)
                                                        : filledIn(word, values));
    const QStringList speechArguments = {QStringLiteral("-v"), QStringLiteral("es"), QStringLiteral("-w"),
                                         values[QStringLiteral("speech")], movie.caption};
    return {movie.fileName, {{espeak, speechArguments}, {ffmpeg, arguments}}};
}

// Puts a finished file in place of the old one, so an interrupted run never leaves half a file
// under a course file's name.
bool moveInto(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::rename(from, to);
}

// Makes the encoded movie stop at its end, then puts it in place.
bool finishMovie(const QString &encoded, const QString &to)
{
    QFile file(encoded);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray stopping = samplecontent::stoppingAtTheEnd(file.readAll());
    if (stopping.isEmpty() || !file.seek(0) || file.write(stopping) != stopping.size())
        return false;
    file.close();
    return moveInto(encoded, to);
}

int fail(QTextStream &err, const QString &why)
{
    err << "zafrel-muestras: " << why << "\n";
    return 1;
}

} // namespace

int generateSampleContent(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 1)
        return fail(err, QStringLiteral("indique la carpeta donde escribir el contenido de muestra.\n"
                                        "Uso: zafrel-muestras CARPETA"));
    QElapsedTimer clock;
    clock.start();

    QStringList missingTools;
    const QString espeak = locate(speechTool, &missingTools);
    const QString ffmpeg = locate(movieTool, &missingTools);
    if (!missingTools.isEmpty())
        return fail(err, missingTools.join(QStringLiteral("\nzafrel-muestras: ")));

    const QDir folder(arguments.first());
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(err, QStringLiteral("no se pudo crear la carpeta «%1».").arg(folder.path()));
    // Work files stay on the same disk as the results, so moving them into place is a rename.
    QTemporaryDir work(folder.filePath(QStringLiteral(".muestras-XXXXXX")));
    if (!work.isValid())
        return fail(err, QStringLiteral("no se pudo crear una carpeta de trabajo en «%1».").arg(folder.path()));

    const QList<Item> documents = samplecontent::documents();
    for (int i = 0; i < documents.size(); ++i) {
        const QString written = work.filePath(QStringLiteral("%1.pdf").arg(i));
        if (!samplecontent::writeDocument(written, documents[i]) ||
            !moveInto(written, folder.filePath(documents[i].fileName)))
            return fail(err, QStringLiteral("no se pudo escribir «%1».").arg(documents[i].fileName));
    }

    const QList<Item> movies = samplecontent::movies();
    if (!samplecontent::progressStrip().save(work.filePath(QStringLiteral("progress.png"))))
        return fail(err, QStringLiteral("no se pudo escribir en «%1».").arg(work.path()));
    QList<Chain> chains;
    for (int i = 0; i < movies.size(); ++i) {
        if (!samplecontent::titleCard(movies[i]).save(work.filePath(QStringLiteral("%1.png").arg(i))))
            return fail(err, QStringLiteral("no se pudo escribir en «%1».").arg(work.path()));
        chains << movieChain(movies[i], work.path(), i, espeak, ffmpeg);
    }
    CommandQueue queue(chains, QThread::idealThreadCount());
    const QString error = queue.run();
    if (!error.isEmpty())
        return fail(err, error);
    for (int i = 0; i < movies.size(); ++i)
        if (!finishMovie(work.filePath(QStringLiteral("%1.swf").arg(i)), folder.filePath(movies[i].fileName)))
            return fail(err, QStringLiteral("no se pudo escribir «%1».").arg(movies[i].fileName));

    out << "zafrel-muestras: " << movies.size() << " videos y " << documents.size() << " documentos de muestra en "
        << folder.path() << " (" << QLocale(QLocale::Spanish).toString(double(clock.elapsed()) / 1000.0, 'f', 1)
        << " s, " << QThread::idealThreadCount() << " a la vez)\n";
    return 0;
}
