/*
 * Exercises the program's start and end with Qt Test: how a command line is split, what the built
 * executables answer to their options, how error texts are worded, and what runProgram returns
 * when a window closes or code throws. Tests that need a window pass runWithWindow a factory, and
 * a timer then closes the window from inside the event loop so that the run ends by itself. Tests
 * that watch for a message box arm answerNextBox first, because a modal box holds up the code that
 * opened it. One test copies this executable into another folder and runs a single test there by
 * name.
 */
#include "app/commandline.h"
#include "app/program.h"
#include "base/application.h"
#include "base/errors.h"
#include "base/messageboxes.h"
#include "base/zafreldemopublic.h"
#include "tests/support/messageboxes.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::answerNextBox;
using testsupport::SeenBox;

namespace {

// A widget whose event handler fails: the application's default handler must catch it.
class FailingWidget : public QWidget
{
public:
    explicit FailingWidget(std::function<void()> fail) : m_fail(std::move(fail)) {}

protected:
    // A throw from the stored function starts inside Qt's event delivery, not in the factory that
    // made the window.
    void mousePressEvent(QMouseEvent *) override { m_fail(); }

private:
    std::function<void()> m_fail;
};

// This test program's file name, as the system's link to the running executable gives it.
QString ownFileName() { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName(); }

// Runs the whole program on a made-up argument list and returns its exit code. Without
// firstArgument the count is 1 and argv[1] is null; with one the count is 2. A null pointer ends
// the list either way, as in main.
int runWithWindow(const MainWindowFactory &factory, const char *firstArgument = nullptr)
{
    static char name[] = "zafrel9demo";
    // Gives argv a writable copy, as its entries are char *. A null firstArgument makes an empty
    // array, and the copy lives until runProgram has returned.
    QByteArray first(firstArgument);
    char *argv[] = {name, firstArgument ? first.data() : nullptr, nullptr};
    return runProgram(firstArgument ? 2 : 1, argv, factory);
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot with the _data suffix first to fill the table, then runs the slot of the
    // same name once for each row.
    void commandLineSplitting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("parametro");
        // clang-format off
        QTest::newRow("no argument") << "prog.exe" << "";
        QTest::newRow("capitals kept") << "prog.exe ZAFREL9" << "ZAFREL9";
        QTest::newRow("only the first counts") << "prog.exe inv her" << "inv";
        QTest::newRow("quoted") << "prog.exe \"inv\"" << "inv";
        // Quotes group characters without ending the item, so in and the quoted v join into inv.
        QTest::newRow("touching stretches form one item") << "prog.exe in\"v\"" << "inv";
        QTest::newRow("blank inside quotes") << "prog.exe \"in v\"" << "in v";
        QTest::newRow("empty quotes skipped") << "prog.exe \"\" sol" << "sol";
        // Without the C++ escapes the line reads a\"b c. The backslash stays and does not protect
        // the quote, which opens a stretch running to the end of the line and taking in the blank:
        // a\b c.
        QTest::newRow("backslash is ordinary, quote never closed") << "prog.exe a\\\"b c" << "a\\b c";
        QTest::newRow("tab separates") << "prog.exe\tinv" << "inv";
        // The blank in the path splits it: item 0 is C:\Mis, item 1 is cursos\prog.exe, and inv
        // only comes third.
        QTest::newRow("unquoted program path with blank") << "C:\\Mis cursos\\prog.exe inv" << "cursos\\prog.exe";
        QTest::newRow("quoted program path") << "\"C:\\Mis cursos\\prog.exe\" inv" << "inv";
        // The bytes 0x01 and 0x1f part items as a blank does, while 0x7f is kept as part of inv.
        // The escape \x1f ends before the i because that is no hex digit.
        QTest::newRow("control characters are blanks") << "prog.exe\x01\x1finv\x7f" << "inv\x7f";
        QTest::newRow("trailing blanks") << "prog.exe   " << "";
        QTest::newRow("accented letters are ordinary") << "prog.exe Lección" << "Lección";
        // clang-format on
    }
    void commandLineSplitting()
    {
        QFETCH(QString, line);
        QFETCH(QString, parametro);
        // Item 0 is the program, so item 1 is the first argument. value(1) yields an empty string
        // when there is no such item, which is what the rows without an argument expect.
        QCOMPARE(commandline::split(line).value(1), parametro);
    }

    // The arguments arrive already split here, so "in v" must come back whole, blank included. In
    // the second call argv[1] is still set but the count is 1: the count decides, not the pointer.
    void firstArgumentOnThisSystemIsArgvOne()
    {
        char prog[] = "zafrel9demo", first[] = "in v", second[] = "her";
        char *argv[] = {prog, first, second, nullptr};
        QCOMPARE(commandline::firstArgument(3, argv), QStringLiteral("in v"));
        QCOMPARE(commandline::firstArgument(1, argv), QString());
    }

    // Each program of the build, started with one argument, answers on its own and ends.
    void optionsAnsweredInSpanish_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("launcher help") << "zafrel9demo" << "--help" << 0 << "Uso: zafrel9demo [PÁGINA]\n" << "";
        QTest::newRow("launcher version") << "zafrel9demo" << "--version" << 0 << "zafrel9demo 1.0.1.0\n" << "";
        QTest::newRow("engine help") << "zafrel-motorweb" << "--help" << 0
                                     << "Uso: zafrel-motorweb --engine-folder CARPETA\n" << "";
        QTest::newRow("engine version") << "zafrel-motorweb" << "--version" << 0 << "zafrel-motorweb 1.0.1.0\n" << "";
        QTest::newRow("our engine's help") << "zafrel-motor" << "--help" << 0 << "Uso: zafrel-motor CARPETA VIDEO\n" << "";
        QTest::newRow("our engine's version") << "zafrel-motor" << "--version" << 0 << "zafrel-motor 1.0.1.0\n" << "";
        // The complaint names the option without its value: --otra=1 is reported as --otra.
        QTest::newRow("engine unknown option") << "zafrel-motorweb" << "--otra=1" << 1 << ""
            << "zafrel-motorweb: la opción «--otra» no existe. Vea la ayuda con --help.\n";
        QTest::newRow("engine unknown short option") << "zafrel-motorweb" << "-x" << 1 << ""
            << "zafrel-motorweb: la opción «-x» no existe. Vea la ayuda con --help.\n";
        QTest::newRow("engine option without its value") << "zafrel-motorweb" << "--engine-folder" << 1 << ""
            << "zafrel-motorweb: a la opción «--engine-folder» le falta su valor. Vea la ayuda con --help.\n";
        // clang-format on
    }
    void optionsAnsweredInSpanish()
    {
        QFETCH(QString, program);
        QFETCH(QString, argument);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QProcess child;
        // ZAFREL_COURSE_DIR must be a string literal, since the preprocessor joins it to the
        // slash.
        child.start(QStringLiteral(ZAFREL_COURSE_DIR "/") + program, {argument});
        // The limit turns a child that hangs into a failed test; a child that could not start
        // fails here too.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        const QString shown = QString::fromUtf8(child.readAllStandardOutput());
        // The usage's first line and the version line are checked whole; the rest of a usage may change.
        QCOMPARE(shown.left(shown.indexOf(QLatin1Char('\n')) + 1), output);
        // Qt's own warnings may come first; the complaint is the last line.
        const QString complaint = QString::fromUtf8(child.readAllStandardError());
        // A row without an expected error demands complete silence on standard error, warnings
        // included.
        QVERIFY2(error.isEmpty() ? complaint.isEmpty() : complaint.endsWith(error), qPrintable(complaint));
    }

    // Any other first argument is the launcher's to read as its start page.
    void otherFirstArgumentsReachTheMenu()
    {
        const int code = runWithWindow(
            [] {
                auto *window = new QWidget;
                // The timer can fire only once the event loop runs, so the close happens after
                // start-up is through.
                QTimer::singleShot(50, window, &QWidget::close);
                return window;
            },
            "--otra");
        QCOMPARE(code, 0);
        QCOMPARE(Parametro, QStringLiteral("--otra"));
    }

    void errorBoxAppendsAPeriodAfterALetter_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("letter") << "No se pudo" << "No se pudo.";
        QTest::newRow("period") << "Hecho." << "Hecho.";
        QTest::newRow("parenthesis") << "Error (3)" << "Error (3)";
        QTest::newRow("blank") << "Error " << "Error ";
        // A digit gets the period as well, despite the test's name; closing parentheses, blanks
        // and empty messages are left as they are.
        QTest::newRow("digit") << "Código 3" << "Código 3.";
        QTest::newRow("accented letter") << "Falló" << "Falló.";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }
    void errorBoxAppendsAPeriodAfterALetter()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(shell::errorBoxText(message), shown);
    }

    // The message follows the same period rule as the error box: "Sin ventana" gains one and
    // "Hecho." keeps its own. The class name is given with its namespace, as std::runtime_error
    // shows.
    void applicationErrorNamesClassModuleAndMessage()
    {
        QCOMPARE(applicationErrorText(Error(QStringLiteral("Sin ventana")), QStringLiteral("zafrel9demo")),
                 QStringLiteral("Exception Error in module zafrel9demo at 00000000.\r\nSin ventana.\r\n"));
        QCOMPARE(applicationErrorText(std::runtime_error("Hecho."), QStringLiteral("zafrel9demo")),
                 QStringLiteral("Exception std::runtime_error in module zafrel9demo at 00000000.\r\nHecho.\r\n"));
    }

    void messageFormatFillsEachPlaceholderInOrder()
    {
        // The first value is itself "%s". It must stay as text and not be filled again, so x goes
        // to the second placeholder of the format.
        QCOMPARE(texts::format(QStringLiteral("a \"%s\" b %s"), {QStringLiteral("%s"), QStringLiteral("x")}),
                 QStringLiteral("a \"%s\" b x"));
        // With fewer values than placeholders, the ones left over become empty.
        QCOMPARE(texts::format(QStringLiteral("%s%s"), {QStringLiteral("1")}), QStringLiteral("1"));
    }

    void windowClosedEndsWithExitCodeZeroOnceTheTextsAreInstalled()
    {
        QStringList table;
        const int code = runWithWindow([&table] {
            // Read inside the factory to prove that the texts are in place before the window is
            // built; reading them after the run would not show that.
            table << texts::playerTitleFormat() << texts::missingVideoFormat() << texts::missingDocumentFormat();
            auto *window = new QWidget;
            QTimer::singleShot(50, window, &QWidget::close);
            return window;
        });
        QCOMPARE(code, 0);
        QCOMPARE(shell::applicationTitle(), QStringLiteral("Zafrel Demostración y curso en videos"));
        QCOMPARE(table, QStringList({
                            QStringLiteral("Zafrel - Reproduciendo video \"%s\""),
                            QStringLiteral("No fue posible abrir el video \"%s\"\r\n\r\nNo existe el archivo \"%s\" "
                                           "\r\nen la carpeta:  %s"),
                            QStringLiteral("No fue posible abrir el documento \"%s\"\r\n\r\nNo existe el archivo "
                                           "\"%s\" "),
                        }));
    }

    void failureBeforeTheLoopShowsApplicationErrorAndEndsWithOne()
    {
        SeenBox seen;
        const int code = runWithWindow([&seen]() -> QWidget * {
            // Armed here and not before runWithWindow, because QTEST_APPLESS_MAIN sets up no
            // application object for a timer or a box to rely on.
            answerNextBox(&seen);
            throw Error(QStringLiteral("No se pudo crear la ventana"));
        });
        QCOMPARE(code, 1);
        QCOMPARE(seen.title, QStringLiteral("Application Error"));
        // With an empty name the next check would no longer prove that the module is named.
        QVERIFY(!ownFileName().isEmpty());
        // The comparison stops at "at ", leaving the address that follows unchecked.
        QVERIFY2(seen.text.startsWith(QStringLiteral("Exception Error in module %1 at ").arg(ownFileName())),
                 qPrintable(seen.text));
        QVERIFY(seen.text.endsWith(QStringLiteral("No se pudo crear la ventana.\r\n")));
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }

    // The failure above, with this program copied as zafrel9demo into a folder of the given name and
    // started through a link of a plain name.
    void failureBeforeTheLoopNamesTheExecutableInAnyFolder_data()
    {
        QTest::addColumn<QByteArray>("folder");
        // clang-format off
        QTest::newRow("a name in UTF-8") << QByteArray("curso-espa\xc3\xb1ol");
        // In UTF-8 the byte 0xf1 opens a longer sequence that the letter o cannot continue, so
        // this name does not decode.
        QTest::newRow("a name in Latin-1") << QByteArray("curso-espa\xf1ol");
        // clang-format on
    }
    void failureBeforeTheLoopNamesTheExecutableInAnyFolder()
    {
        QFETCH(QByteArray, folder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Qt cannot name a Latin-1 folder, so it is made and cleared by its bytes.
        const QByteArray place = QFile::encodeName(dir.path()) + '/' + folder;
        const QByteArray copy = place + "/zafrel9demo";
        // A failed QVERIFY or QCOMPARE returns from the function, so the cleanup hangs on the
        // scope. The guard is declared after dir and therefore runs before dir removes its own
        // folder. The file goes first because rmdir takes only an empty folder.
        const auto clear = qScopeGuard([&] {
            ::unlink(copy.constData());
            ::rmdir(place.constData());
        });
        QCOMPARE(::mkdir(place.constData(), 0755), 0);
        QFile original(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
        QVERIFY(original.open(QIODevice::ReadOnly));
        // A real copy is needed: /proc/self/exe gives the file behind a link, so a link to this
        // program would still report the old folder and name.
        const QByteArray program = original.readAll();
        const int out = ::open(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        QVERIFY(out >= 0);
        // A short write counts as a failure too. The result is kept and checked only after the
        // close, so a failure leaves no descriptor open, and the copy must be closed anyway before
        // it runs, since Linux refuses to execute a file open for writing.
        const bool written = ::write(out, program.constData(), program.size()) == ssize_t(program.size());
        ::close(out);
        QVERIFY(written);
        const QString link = dir.filePath(QStringLiteral("lanzador"));
        // QProcess needs a path that a QString can hold. The link has one, while the system
        // follows it to the copy, whose folder and name the child then sees as its own.
        QCOMPARE(::symlink(copy.constData(), QFile::encodeName(link).constData()), 0);

        QProcess child;
        // The argument is a test function's name, which makes Qt Test run that one alone in the
        // child.
        child.start(link, {QStringLiteral("failureBeforeTheLoopShowsApplicationErrorAndEndsWithOne")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray report = child.readAllStandardOutput();
        // Qt Test exits with the number of failed tests, so 0 means that the child's check passed.
        // Its report is shown otherwise.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, report.constData());
    }

    void errorInAnEventHandlerShowsTheErrorBoxAndTheProgramGoesOn()
    {
        SeenBox seen;
        bool stillRunning = false;
        const int code = runWithWindow([&] {
            auto *window = new FailingWidget([] { throw Error(QStringLiteral("El reproductor no inició")); });
            // window is captured by value because the factory has returned by the time the timer
            // fires; seen and stillRunning outlive the run and can be held by reference.
            QTimer::singleShot(50, window, [&, window] {
                answerNextBox(&seen);
                // Returns only after the box has been answered, since the click is delivered
                // directly and the box is modal.
                QTest::mouseClick(window, Qt::LeftButton);
                // Reached only if the error was caught below mouseClick and did not travel out
                // through it.
                stillRunning = true;
                window->close();
            });
            return window;
        });
        QCOMPARE(code, 0);
        QVERIFY(stillRunning);
        QCOMPARE(seen.title, QStringLiteral("Zafrel Demostración y curso en videos"));
        QCOMPARE(seen.text, QStringLiteral("El reproductor no inició."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, 1);
    }

    void silentAbortShowsNothing()
    {
        SeenBox seen;
        const int code = runWithWindow([&] {
            auto *window = new FailingWidget([] { throw SilentAbort(); });
            QTimer::singleShot(50, window, [&, window] {
                // Armed, so that a box shown for the silent error is seen and closed.
                answerNextBox(&seen);
                QTest::mouseClick(window, Qt::LeftButton);
                window->close();
            });
            return window;
        });
        QCOMPARE(code, 0);
        // An untouched SeenBox has an empty title, which stands for no box; if one did appear, its
        // text is the failure message.
        QVERIFY2(seen.title.isEmpty(), qPrintable(seen.text));
    }
};

// Makes no application object, so runProgram finds none when a test calls it; Qt allows only one
// at a time.
QTEST_APPLESS_MAIN(tst_Startup)
#include "tst_startup.moc"
