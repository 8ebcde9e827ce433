/*
 * Runs the zafrel-contenido program as a child process on temporary course folders and compares
 * its exit code, standard output and standard error with fixed expectations. makeCourseFolder()
 * fills a folder from the catalogue, withFolder() puts that folder's path into the arguments, and
 * runTool() starts the program and hands back a Run for the checks. The tests build their own
 * folders and share no state, so their order does not matter. Titles, sizes and totals are written
 * out in the rows, so a change to the catalogue's links has to be matched here.
 */
#include "menu/catalogue.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The macro must expand to a string literal, because it is joined to the program's name by literal
// concatenation at compile time.
const QString tool = QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-contenido");

// What one run of a program left behind. The texts are decoded from UTF-8, which the accented
// letters and «» in the expected texts depend on.
struct Run
{
    // Stays at -1 when the program did not start, crashed or ran out of time. The tests expect 0,
    // 1 or 2, so such a run fails at the exit code comparison.
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is false both when the program could not start and when 30 seconds pass;
    // in the second case the QProcess destructor kills the child. The exit status is tested as
    // well because a crashed process also counts as finished, and its exit code means nothing.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A course folder with every file of the catalogue (empty files count as present), less the
// ones named in "without", and a folder in place of each one named in "foldersFor".
bool makeCourseFolder(const QString &path, const QStringList &without, const QStringList &foldersFor = {})
{
    QDir folder(path);
    // Several links can name the same file. The repeat does no harm: opening it again truncates a
    // file that is already empty, and mkpath() succeeds on a folder that exists.
    for (const auto &link : catalogue::links()) {
        const QString name = catalogue::fileName(link);
        // A home page link stands for an address, so there is no file to make for it.
        if (link.kind == catalogue::Kind::HomePage || without.contains(name))
            continue;
        if (foldersFor.contains(name)) {
            if (!folder.mkpath(name))
                return false;
        } else {
            // Opening for writing is enough to create the file; it stays empty and is closed at
            // the end of the block.
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

// Puts the real path in place of "{dir}". Rows are built before the temporary folder exists, so
// they can only carry the placeholder. The list is taken by value, which leaves the caller's copy
// as it was.
QStringList withFolder(QStringList arguments, const QString &folder)
{
    for (QString &argument : arguments)
        argument.replace(QLatin1String("{dir}"), folder);
    return arguments;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, wherever it stands in the class. Renaming one of a pair without the other breaks the
// link.
class tst_Contenido : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the files left out, the files replaced by folders, the arguments and the
    // expected result. The two expected texts are looked for inside the output, so a row may quote
    // just the part it is about. Exit code 0 stands for a complete folder or for help, 1 for
    // something missing, and 2 for arguments or a folder the tool cannot use.
    void reportsTheFolderAndExitsWithItsCode_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expectedOut");
        QTest::addColumn<QString>("expectedErr");

        // A named list, because the << of a test row deduces the column type from its operand and
        // a bare {} has none.
        const QStringList none;
        const QString demo1 = QStringLiteral("Demo Zafrel_Breve explicacion.swf");
        QTest::newRow("every file present") << none << none << QStringList{"{dir}"} << 0 << "No falta ningún archivo."
                                            << "";
        QTest::newRow("one file missing: exit 1, the file named")
            << QStringList{demo1} << none << QStringList{"{dir}"} << 1 << "Falta este archivo:\n  «" + demo1 + "»\n"
            << "";
        QTest::newRow("one file missing, listed")
            << QStringList{demo1} << none << QStringList{"--tsv", "{dir}"} << 1
            << "lb_Demo1\tvideo\tDemo Zafrel_Breve explicacion.swf\t773\t588\tDemo 1: Breve explicación del "
               "Zafrel\tfalta\t-\n"
            << "";
        QTest::newRow("the blank before the extension is part of the name")
            << QStringList{"Actividades que implican toma de medicion .swf"} << none << QStringList{"--tsv", "{dir}"}
            << 1
            << "lb_Completo_Med_Activ\tvideo\tActividades que implican toma de medicion .swf\t773\t588\t"
               "Actividades que implican toma de medición\tfalta\t-\n"
            << "";
        QTest::newRow("a document missing")
            << QStringList{"ManualInst v9.pdf"} << none << QStringList{"--tsv", "{dir}"} << 1
            << "lb_Manual\tdocumento\tManualInst v9.pdf\t0\t0\tManual de instalación del Zafrel\tfalta\t-\n"
            << "";
        QTest::newRow("a folder named like a file counts as missing")
            << none << QStringList{"Calendarios.swf"} << QStringList{"--tsv", "{dir}"} << 1
            << "lb_Completo_Cal_Genera\tvideo\tCalendarios.swf\t774\t608\t"
               "Generación de calendarios de mantenimiento\tfalta\t-\n"
            << "";
        // Same folder as the row before, without --tsv: the table says only "falta", while the
        // summary also gives the reason.
        QTest::newRow("the summary says a folder is in the way")
            << none << QStringList{"Calendarios.swf"} << QStringList{"{dir}"} << 1
            << "«Calendarios.swf» (hay una carpeta con ese nombre)"
            << "";
        // More than one link leads to this file, as the "second link of a shared file" row of
        // tsvLine shows. Counting by file gives 98 - 1 = 97 present and 1 missing; counting by
        // link would report more than one missing.
        QTest::newRow("a shared file counts once")
            << QStringList{"Catalogo de equipos (Primera parte).swf"} << none << QStringList{"{dir}"} << 1
            << "98 archivos distintos: 97 presentes, 1 falta."
            << "";
        QTest::newRow("help") << none << none << QStringList{"--help"} << 0
                              << "Uso: zafrel-contenido [--tsv] [CARPETA]\n"
                              << "";
        QTest::newRow("short help") << none << none << QStringList{"-h"} << 0
                                    << "Uso: zafrel-contenido [--tsv] [CARPETA]\n"
                                    << "";
        QTest::newRow("unknown option") << none << none << QStringList{"--csv", "{dir}"} << 2 << ""
                                        << "zafrel-contenido: opción desconocida «--csv»\n";
        QTest::newRow("two folders") << none << none << QStringList{"{dir}", "{dir}"} << 2 << ""
                                     << "se indicó más de una carpeta";
        // The blank and the accent also check that the path arrives as one argument and comes back
        // unchanged in the message.
        QTest::newRow("folder missing") << none << none << QStringList{"--tsv", "{dir}/no está"} << 2 << ""
                                        << "zafrel-contenido: la carpeta «{dir}/no está» no existe\n";
        QTest::newRow("a file is not a folder") << none << none << QStringList{"{dir}/Calendarios.swf"} << 2 << ""
                                                << "zafrel-contenido: «{dir}/Calendarios.swf» no es una carpeta\n";
        QTest::newRow("an empty argument is no folder") << none << none << QStringList{""} << 2 << ""
                                                        << "la carpeta «» no existe";
        // clang-format on
    }
    void reportsTheFolderAndExitsWithItsCode()
    {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, expectedOut);
        QFETCH(QString, expectedErr);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeCourseFolder(dir.path(), missing, folders));

        const Run run = runTool(tool, withFolder(arguments, dir.path()));
        QCOMPARE(run.exitCode, exitCode);
        // The expected text can hold "{dir}" too. replace() changes the fetched local copy in
        // place, and the text it then holds is what gets searched for.
        QVERIFY2(run.out.contains(expectedOut.replace(QLatin1String("{dir}"), dir.path())), qPrintable(run.out));
        QVERIFY2(run.err.contains(expectedErr.replace(QLatin1String("{dir}"), dir.path())), qPrintable(run.err));
        // With code 2 nothing may reach standard output, so a script reading it never takes an
        // error for a listing. With 0 and 1 standard error must stay empty: a missing file is a
        // result, reported on standard output.
        if (exitCode == 2) {
            QVERIFY(run.out.isEmpty());
            QVERIFY2(run.err.contains(QStringLiteral("Pruebe «zafrel-contenido --help»")), qPrintable(run.err));
        } else {
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        }
    }

    // A folder whose name holds a Latin-1 "ñ", either the tool's own (every course file beside it) or
    // named on the command line: the tool refuses, naming the problem, and lists no other folder.
    void folderNameThatIsNotTextIsRefused_data()
    {
        // Chooses how the tool meets the folder: true passes it as an argument, false starts the
        // tool from inside it with no argument.
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("reason");
        // clang-format off
        QTest::newRow("the tool's own folder") << false << "de este programa, «";
        QTest::newRow("named on the command line") << true << "la carpeta «";
        // clang-format on
    }
    void folderNameThatIsNotTextIsRefused()
    {
        QFETCH(bool, named);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeCourseFolder(dir.path(), {}));
        // Qt cannot name such a folder, so it is made and cleared by its bytes; the tool is started
        // through a link of a plain name, and the system still reports its real path.
        const QByteArray latin1 = QFile::encodeName(dir.path()) + "/curso-espa\xf1ol";
        // The copy lies inside the badly named folder, which makes that folder the tool's own when
        // it is started without arguments.
        const QByteArray copy = latin1 + "/zafrel-contenido";
        const QString link = dir.filePath(QStringLiteral("lanzador"));
        // Runs on every way out, including the early return of a failed check. The file goes
        // first, since rmdir() removes only empty folders. Being declared after dir, the guard
        // also runs before QTemporaryDir clears the rest, while the parent folder still exists.
        const auto clear = qScopeGuard([&] {
            ::unlink(copy.constData());
            ::rmdir(latin1.constData());
        });
        // On a file system that accepts only UTF-8 names this call fails, and the test with it.
        QCOMPARE(::mkdir(latin1.constData(), 0755), 0);
        QFile original(tool);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray program = original.readAll();
        // Mode 0755 gives the copy the execute permission it needs to be started.
        const int out = ::open(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        QVERIFY(out >= 0);
        // A short write counts as a failure. The result is checked only after close(), because a
        // failed QVERIFY returns at once and would leave the descriptor open. Closing also has to
        // come before the run: Linux refuses to execute a file that is still open for writing.
        const bool written = ::write(out, program.constData(), program.size()) == ssize_t(program.size());
        ::close(out);
        QVERIFY(written);
        QCOMPARE(::symlink(copy.constData(), QFile::encodeName(link).constData()), 0);

        // The shell passes the folder's bytes as they are, which a QString argument cannot.
        const Run run = named ? runTool(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1$(printf '\\361')ol\""),
                                         tool, dir.filePath(QStringLiteral("curso-espa"))})
                              : runTool(link, {});
        // In the named case sh takes the tool as $0 and the start of the path as $1; printf's
        // octal 361 is the byte 0xf1, so the argument ends in the same bytes as latin1. exec
        // replaces the shell, so the exit code is the tool's own in both cases.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out.left(200)));
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("no son texto válido (UTF-8)")), qPrintable(run.err));
        // 0xf1 opens a four-byte UTF-8 sequence, but "o" cannot continue one, so the lone byte is
        // shown as a single U+FFFD and "ol" survives.
        QVERIFY2(run.err.contains(QStringLiteral("curso-espa\uFFFDol")), qPrintable(run.err));
        // A folder named on the command line still works.
        QCOMPARE(runTool(link, {dir.path()}).exitCode, 0);
    }

    void tsvHasOneLineOfEightColumnsPerLinkInScreenOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeCourseFolder(dir.path(), {}));

        const Run run = runTool(tool, {QStringLiteral("--tsv"), dir.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.endsWith(QLatin1Char('\n')));
        // Without dropping the last line break, split() would add an empty 107th line.
        const QStringList lines = run.out.chopped(1).split(QLatin1Char('\n'));
        // The loop uses one index for both lines and links, so the two counts have to agree before
        // it starts.
        QCOMPARE(lines.size(), 106);
        const auto links = catalogue::links();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(QLatin1Char('\t'));
            // Checked before the fields are read by index, the last of which is 7.
            QCOMPARE(fields.size(), 8);
            QCOMPARE(fields[0], QLatin1String(links[i].name));
            QCOMPARE(fields[6], links[i].kind == catalogue::Kind::HomePage ? "-" : "presente");
            // The course folder's files are empty: no movie the native engine plays.
            QCOMPARE(fields[7], links[i].kind == catalogue::Kind::Video ? "ruffle" : "-");
        }
    }

    // The columns are link name, kind, file, width, height, title, state and engine. Documents and
    // the home page have 0 for both sides and "-" for the engine; the home page has "-" for its
    // state as well.
    void tsvLine_data()
    {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        // Taken from the catalogue, so a new address needs no change here. It fills both the file
        // and the title column of its row.
        const QString home = catalogue::homePageAddress();
        QTest::newRow("header link") << "lb_Intro_Basico7"
                                     << "lb_Intro_Basico7\tvideo\tmenu videos curso basico.swf\t774\t608\t"
                                        "Introducción al curso Zafrel básico en 7 lecciones\tpresente\truffle";
        QTest::newRow("774 x 588 video") << "lb_Sol_Reportar"
                                         << "lb_Sol_Reportar\tvideo\tREPORTE DE FALLAS INTERNET.swf\t774\t588\t"
                                            "Reportar solicitudes de trabajo vía Internet\tpresente\truffle";
        QTest::newRow("second link of a shared file")
            << "lb_Completo_Cat_Equipos1"
            << "lb_Completo_Cat_Equipos1\tvideo\tCatalogo de equipos (Primera parte).swf\t773\t588\t"
               "Catálogo de equipos (primera parte) [Lección 1]\tpresente\truffle";
        QTest::newRow("home page") << "lb_HomePage"
                                   << "lb_HomePage\tpagina\t" + home + "\t0\t0\t" + home + "\t-\t-";
        QTest::newRow("document") << "lb_AcercaCS"
                                  << "lb_AcercaCS\tdocumento\tAcerca del Centro de Soporte.pdf\t0\t0\t"
                                     "Acerca del Centro de Soporte\tpresente\t-";
        // clang-format on
    }
    // The launcher's own choice of engine, for a movie our engine plays and for one with a sound it
    // leaves to Ruffle.
    void presentMoviesSayWhichEnginePlaysThem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeCourseFolder(dir.path(), {}));
        swf::MovieWriter picture = fixtures::newMovie();
        picture.defineShape(fixtures::rectangle(1, Qt::red));
        picture.placeObject(fixtures::place(1, 1));
        picture.showFrame();
        swf::MovieWriter sound = fixtures::newMovie();
        // Speex, which only Ruffle plays.
        sound.tag(swf::TagCode::SoundStreamHead, QByteArray("\x0a\xb6\xbe\x05", 4));
        sound.showFrame();
        // Both names belong to the catalogue, so these movies replace two of the empty files. Each
        // QFile closes at the end of its pass, which puts the bytes on disk before the tool reads
        // them.
        for (const auto &[name, movie] : {std::pair{"Demo inventario.swf", &picture}, {"Calendarios.swf", &sound}}) {
            QFile file(QDir(dir.path()).filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(movie->movie()) > 0);
        }

        const QString tsv = runTool(tool, {QStringLiteral("--tsv"), dir.path()}).out;
        QVERIFY2(tsv.contains(QStringLiteral("\tDemo inventario.swf\t774\t608\tDemo 7: Programa Inventario de "
                                             "Repuestos\tpresente\tnativo\n")),
                 qPrintable(tsv));
        QVERIFY2(tsv.contains(QStringLiteral("\tCalendarios.swf\t774\t608\tGeneración de calendarios de "
                                             "mantenimiento\tpresente\truffle\n")),
                 qPrintable(tsv));
        // The summary has its own words for the engines: "nativo" in the table is "motor propio"
        // here, and "ruffle" is "motor web".
        const QString summary = runTool(tool, {dir.path()}).out;
        QVERIFY2(summary.contains(QStringLiteral("  presente motor propio Demo 7: Programa Inventario de Repuestos  ")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("presente motor web    Generación de calendarios")),
                 qPrintable(summary));
        // Under it, why our engine leaves it, in the line the player logs.
        static const QRegularExpression why(
            QStringLiteral("«Calendarios\\.swf»\\)\n {22,}motivo: not played natively: sound format 11\n"));
        // The reason has to follow directly on the line after the file's name, so one printed
        // under another movie does not match.
        QVERIFY2(summary.contains(why), qPrintable(summary));
    }

    void tsvLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeCourseFolder(dir.path(), {}));

        const Run run = runTool(tool, {QStringLiteral("--tsv"), dir.path()});
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        // The tab is part of the search, so a link whose name merely begins with the wanted one is
        // not taken for it.
        const auto found = std::find_if(lines.cbegin(), lines.cend(),
                                        [&](const QString &l) { return l.startsWith(name + QLatin1Char('\t')); });
        QVERIFY(found != lines.cend());
        QCOMPARE(*found, line);
    }

    void withoutAFolderItLooksBesideItself()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file left out shows which folder was read: exit code 1 and the line for
        // LIBRERIAS.swf can come only from a folder that lacks it.
        QVERIFY(makeCourseFolder(dir.path(), {QStringLiteral("LIBRERIAS.swf")}));
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("zafrel-contenido"));
        // QFile::copy() carries the permissions over, so the copy can be executed.
        QVERIFY(QFile::copy(tool, copy));

        const Run run = runTool(copy, {});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith("Contenido del curso en la carpeta: " + dir.path() + "/\n"), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("  falta                 Librerías  («LIBRERIAS.swf»)\n")));
    }
};

// Creates a QCoreApplication only, so the test itself needs no display.
QTEST_GUILESS_MAIN(tst_Contenido)
#include "tst_contenido.moc"
