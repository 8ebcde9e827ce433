/*
 * Checks the sample course content and the code that makes it. Some tests read the finished course
 * folder, so it must have been built before they run; they look for missing files, for movies with
 * the right streams and for real PDF files. Others call the code directly: the patch that stops a
 * movie on its last frame, the list of movies to make, and the CommandQueue that runs chains of
 * commands. The last one starts the generator with bad arguments or without its helper programs
 * and expects a message and no files written.
 */
#include "tools/sample-content/commandqueue.h"
#include "tools/sample-content/samplecontent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Shared by the tests of the built content, which only read from it.
const QDir courseDir(QStringLiteral(ZAFREL_COURSE_DIR));

// Standard output is kept as bytes, because the tests search and count in it directly; the error
// text is decoded for comparison with accented messages.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Lets the caller replace the environment, which the generator test uses to hide programs. A
// failed start, a crash or more than 60 seconds gives a default Run with exit code -1.
Run runProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// Wraps a script as one command. The queue's messages name the program and not the script, which
// is why the expected errors below begin with "sh".
Command sh(const QString &script) { return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}}; }

} // namespace

// Makes the type known to Qt's meta-object system, through which table columns of QList<Chain>
// pass; it has to come before the first such column.
Q_DECLARE_METATYPE(Chain)

class tst_SampleContent : public QObject
{
    Q_OBJECT

private slots:
    void theBuiltCourseFolderLacksNothing()
    {
        const Run run = runProgram(courseDir.filePath(QStringLiteral("zafrel-contenido")),
                                   {QStringLiteral("--tsv"), courseDir.path()});
        // Comes before the exit code so that a failure prints the list with the missing files.
        QVERIFY2(!run.out.contains("\tfalta\n"), run.out.constData());
        QCOMPARE(run.exitCode, 0);
        // One line break per link, the same 106 lines that the tool's own test expects.
        QCOMPARE(run.out.count('\n'), 106);
    }

    void aMovieIsAnSwfWithVideoAndSound_data()
    {
        // The picture is smaller than the window: 773 x 588 goes with 768 x 556 and 774 x 608 with
        // 768 x 576, so the height is 32 less in both. The size is written with a comma because it
        // is compared with ffprobe's output.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("size");
        // clang-format off
        QTest::newRow("773 x 588 window, blank before the extension")
            << "Actividades que implican toma de medicion .swf"
            << "768,556";
        QTest::newRow("774 x 608 window") << "Introduccion al curso en videos.swf"
                                          << "768,576";
        // clang-format on
    }
    void aMovieIsAnSwfWithVideoAndSound()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, size);
        const QString path = courseDir.filePath(fileName);

        QFile movie(path);
        QVERIFY(movie.open(QIODevice::ReadOnly));
        const QByteArray signature = movie.read(3);
        QVERIFY2(signature == "FWS" || signature == "CWS", signature.constData());
        // The ending is eight bytes long: four for the stop, two for the last frame and two for
        // the end mark.
        movie.seek(movie.size() - 8);
        QCOMPARE(movie.read(8).toHex(' '), QByteArray("02 03 07 00 40 00 00 00")); // stop, last frame, end

        // Without ffprobe the test fails; it is not skipped.
        const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        QVERIFY2(!ffprobe.isEmpty(), "ffprobe, part of the ffmpeg package, is needed");
        // With "csv=p=0" each stream is a bare line such as "flv1,video,768,556". ffprobe prints
        // the fields in its own order, so the codec's name comes before its type although the type
        // is asked for first.
        const Run probe = runProgram(ffprobe, {"-v", "error", "-show_entries",
                                               "stream=codec_type,codec_name,width,height", "-of", "csv=p=0", path});
        QCOMPARE(probe.exitCode, 0);
        const QStringList streams = QString::fromUtf8(probe.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Looks for a whole line in the list, so the order of the two streams does not matter.
        QVERIFY2(streams.contains("flv1,video," + size), qPrintable(streams.join(" | ")));
        QVERIFY2(streams.contains(QStringLiteral("mp3,audio")), qPrintable(streams.join(" | ")));
    }

    void aMovieStopsOnItsLastFrame_data()
    {
        // An SWF 6 header with an empty frame rectangle (one byte), 15 fps, two frames.
        const QByteArray header = QByteArray::fromHex("4657530600000000"
                                                      "00"
                                                      "000f"
                                                      "0200");
        const QByteArray showFrame = QByteArray::fromHex("4000");
        const QByteArray end = QByteArray::fromHex("0000");
        const QByteArray stop = QByteArray::fromHex("02030700");
        // A tag in the long form: code 60, 3 bytes announced in 32 bits.
        const QByteArray longTag = QByteArray::fromHex("ff0f03000000aabbcc");
        // Writes the total size into bytes 4 to 7, lowest byte first. The stop adds 4 bytes, so
        // the expected movie needs a new length as well: header 13, two frames 4 and end 2 make
        // 19, and with the stop 23.
        auto withLength = [](QByteArray swf) {
            qToLittleEndian<quint32>(quint32(swf.size()), swf.data() + 4);
            return swf;
        };

        QTest::addColumn<QByteArray>("swf");
        QTest::addColumn<QByteArray>("stopping");
        // clang-format off
        QTest::newRow("stop goes into the last of two frames")
            << withLength(header + showFrame + showFrame + end)
            << withLength(header + showFrame + stop + showFrame + end);
        // The stop must land directly before the last frame even when a long tag stands there,
        // which works only if the tag's 32-bit length is read.
        QTest::newRow("long tags are stepped over")
            << withLength(header + longTag + showFrame + longTag + showFrame + end)
            << withLength(header + longTag + showFrame + longTag + stop + showFrame + end);
        // Keeps everything but the signature, so the signature alone must make the function
        // decline. An empty result means that it declined.
        QTest::newRow("compressed movie is left alone")
            << "CWS" + withLength(header + showFrame + end).mid(3) << QByteArray();
        QTest::newRow("no frame") << withLength(header + end) << QByteArray();
        // Seven bytes of the long tag are two of code, four of length and one of content, while
        // the length announces three.
        QTest::newRow("tag runs past the end") << withLength(header + showFrame + longTag.left(7)) << QByteArray();
        QTest::newRow("not a movie") << QByteArray("%PDF-1.4") << QByteArray();
        // clang-format on
    }
    void aMovieStopsOnItsLastFrame()
    {
        QFETCH(QByteArray, swf);
        QFETCH(QByteArray, stopping);
        // Compared as spaced hex, so that a failure shows readable bytes.
        QCOMPARE(samplecontent::stoppingAtTheEnd(swf).toHex(' '), stopping.toHex(' '));
    }

    void theDocumentsArePdf_data()
    {
        QTest::addColumn<QString>("fileName");
        // clang-format off
        QTest::newRow("support centre") << "Acerca del Centro de Soporte.pdf";
        QTest::newRow("installation manual") << "ManualInst v9.pdf";
        // clang-format on
    }
    void theDocumentsArePdf()
    {
        QFETCH(QString, fileName);
        QFile document(courseDir.filePath(fileName));
        QVERIFY(document.open(QIODevice::ReadOnly));
        QCOMPARE(document.read(5), QByteArray("%PDF-"));
    }

    // The rows name a file and the caption expected for it. Where several links open one file, the
    // caption of the first link wins, so the lesson of the basic course goes before the entry of
    // the complete course.
    void aSharedFileIsMadeOnceWithItsFirstCaption_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("frameSize");
        // clang-format off
        QTest::newRow("basic lesson before the complete course")
            << "Catalogo de equipos (Primera parte).swf"
            << "Lección 1: Catálogo de equipos (primera parte)" << QSize(768, 556);
        QTest::newRow("774 x 588 lesson pair")
            << "Proceso OTs no rutinario.swf"
            << "Lección 7: Proceso de OTs de mantenimiento no rutinario" << QSize(768, 556);
        QTest::newRow("file of one link") << "Funciones de operacion.swf"
                                          << "Funciones de operación general" << QSize(768, 576);
        // clang-format on
    }
    void aSharedFileIsMadeOnceWithItsFirstCaption()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, caption);
        QFETCH(QSize, frameSize);
        const QList<samplecontent::Item> movies = samplecontent::movies();
        // Fewer than the 106 links, since a shared file is listed once and pages and documents are
        // not movies.
        QCOMPARE(movies.size(), 96);
        const auto matches = std::count_if(movies.cbegin(), movies.cend(),
                                           [&](const samplecontent::Item &m) { return m.fileName == fileName; });
        // Also guarantees that the search below finds an entry, so the iterator may be
        // dereferenced.
        QCOMPARE(matches, 1);
        const auto movie = std::find_if(movies.cbegin(), movies.cend(),
                                        [&](const samplecontent::Item &m) { return m.fileName == fileName; });
        QCOMPARE(movie->caption, caption);
        QCOMPARE(movie->frameSize, frameSize);
    }

    // Each row runs chains with a limit on how many go at once. The commands leave files as
    // traces: "written" must exist afterwards and "notWritten" must not. In the first row "cat a >
    // b" succeeds only if the command before it has ended, and with three chains and a limit of 2
    // one chain has to wait for its turn.
    void theQueueRunsEveryChainUntilAFailure_data()
    {
        QTest::addColumn<QList<Chain>>("chains");
        QTest::addColumn<int>("parallel");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("notWritten");
        // Leaves a text on standard error and a failing code; the text must turn up at the end of
        // the queue's message.
        const Command fails = sh(QStringLiteral("echo roto >&2; exit 1"));
        // clang-format off
        QTest::newRow("all succeed, commands in order") << QList<Chain>{{"uno", {sh("echo a > a"), sh("cat a > b")}},
                                                                        // clang-format on
                                                                        {"dos", {sh("touch c")}},
                                                                        {"tres", {sh("touch d")}}}
                                                        << 2 << "" << QStringList{"a", "b", "c", "d"} << QStringList{};
        // clang-format off
        QTest::newRow("a failure ends its chain and names it")
            << QList<Chain>{{"uno", {fails, sh("touch a")}}} << 2 << "sh no pudo escribir «uno»: roto" << QStringList{}
            << QStringList{"a"};
        // The limit of 1 makes the result certain: "dos" cannot have started when "uno" fails.
        QTest::newRow("no chain starts after a failure")
            << QList<Chain>{{"uno", {fails}}, {"dos", {sh("touch b")}}} << 1 << "sh no pudo escribir «uno»: roto"
            << QStringList{} << QStringList{"b"};
        // Both chains start together and "dos" fails while "uno" still sleeps. The file "a" exists
        // only if run() waits for the running chain before it returns.
        QTest::newRow("running chains finish after a failure")
            << QList<Chain>{{"uno", {sh("sleep 0.2; touch a")}}, {"dos", {fails}}} << 2
            << "sh no pudo escribir «dos»: roto" << QStringList{"a"} << QStringList{};
        // With nothing on standard error, the message falls back to the exit code.
        QTest::newRow("an exit code without a message")
            << QList<Chain>{{"uno", {sh("exit 3")}}} << 1 << "sh no pudo escribir «uno»: terminó con el código 3"
            << QStringList{} << QStringList{};
        // The program never starts, so there is no exit code to report. The message names it by
        // the last part of its path and still stops the queue before "dos".
        QTest::newRow("a program that cannot start")
            << QList<Chain>{{"uno", {{"/no/existe/programa", {}}}}, {"dos", {sh("touch b")}}} << 1
            << "programa no pudo escribir «uno»" << QStringList{} << QStringList{"b"};
        // clang-format on
    }
    void theQueueRunsEveryChainUntilAFailure()
    {
        QFETCH(QList<Chain>, chains);
        QFETCH(int, parallel);
        QFETCH(QString, error);
        QFETCH(QStringList, written);
        QFETCH(QStringList, notWritten);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString here = QDir::currentPath();
        // The working folder belongs to the whole process, and the child processes inherit it.
        QVERIFY(QDir::setCurrent(dir.path())); // the scripts write into the working folder

        CommandQueue queue(chains, parallel);
        const QString result = queue.run();
        // Restored before any check, because a failing check returns at once and would leave the
        // process in a folder that is about to be deleted.
        QDir::setCurrent(here);
        if (error.isEmpty())
            QCOMPARE(result, QString());
        else
            QVERIFY2(result.startsWith(error), qPrintable(result));
        for (const QString &name : written)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString &name : notWritten)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
    }

    void theGeneratorSaysWhatIsWrong_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // When false, PATH is set to the empty temporary folder, so no helper program can be found
        // there.
        QTest::addColumn<bool>("toolsOnPath");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no folder") << QStringList{} << true << "Uso: zafrel-muestras CARPETA";
        QTest::newRow("two folders") << QStringList{"a", "b"} << true << "Uso: zafrel-muestras CARPETA";
        // This row and the next start the generator in the same way but expect different programs
        // in the message, so one run has to report both and not stop at the first.
        QTest::newRow("no ffmpeg") << QStringList{"{dir}"} << false
                                   << "no se encontró el programa «ffmpeg», que hace falta para escribir los "
                                      // clang-format on
                                      "videos de muestra. Instale el paquete de Debian «ffmpeg»";
        // clang-format off
        QTest::newRow("no espeak-ng") << QStringList{"{dir}"} << false << "no se encontró el programa «espeak-ng»";
        // clang-format on
    }
    void theGeneratorSaysWhatIsWrong()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, toolsOnPath);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (QString &argument : arguments)
            argument.replace(QLatin1String("{dir}"), dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!toolsOnPath)
            environment.insert(QStringLiteral("PATH"), dir.path());

        const Run run = runProgram(QStringLiteral(ZAFREL_SAMPLE_GENERATOR), arguments, environment);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The checks must come before any writing: after an error the target folder is still
        // empty.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// The tests use processes, files and data only, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_SampleContent)
#include "tst_samplecontent.moc"
