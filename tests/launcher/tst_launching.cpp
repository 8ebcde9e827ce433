/*
 * Drives the launcher's menu window with simulated clicks and keys and checks what comes of them:
 * a message box, an address handed to the desktop, or a player window with its engine process.
 * Desktop openings are caught by URL handlers that lead to one recorder, which is emptied before
 * each case; processes are followed through /proc. Before a case runs, any play prepared earlier
 * is dropped and its processes must be gone, so process counts start from zero. Boxes and players
 * hold up the click that opened them, so whatever answers or closes them has to be set up before
 * that click.
 */
#include "base/application.h"
#include "base/zafreldemopublic.h"
#include "menu/catalogue.h"
#include "menu/coursefolder.h"
#include "menu/desktopopener.h"
#include "menu/tfrmmain.h"
#include "player/defaultengine.h"
#include "player/tfrmvideo.h"
#include "player/tshockwaveflash.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/keypresses.h"
#include "tests/support/messageboxes.h"
#include "widgets/expanderpanel.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using testsupport::answerNextBox;
using testsupport::SeenBox;

namespace {

// Takes what the desktop is asked to open, instead of opening it.
class OpenRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order asked, repeats included: the home page case expects the same address
    // twice.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, given as text in initTestCase(), so it must remain
    // a slot called open that takes one QUrl. A rename would still compile.
    void open(const QUrl &url) { opened << url; }
};

// A file, or a folder, created in the program folder for the length of one test.
class CourseFile
{
public:
    // The object owns what is at the path until it is destroyed. WriteOnly empties a file that is
    // already there and the destructor then deletes it, so a name must be free before it is used
    // here.
    CourseFile(const QString &name, bool asFolder = false)
        : m_path(coursefolder::joinPath(coursefolder::programFolder(), name))
    {
        if (asFolder) {
            QDir().mkdir(m_path);
        } else {
            QFile file(m_path);
            file.open(QIODevice::WriteOnly);
            // Files named .swf get these bytes too. The cases that use them look at whether a
            // player or an error box appears, not at a picture.
            file.write("%PDF-1.4\n");
        }
    }
    // What is on disk at this moment decides between the two removals. rmdir() takes away only an
    // empty folder, so a case must not leave anything inside one.
    ~CourseFile() { QFileInfo(m_path).isDir() ? QDir().rmdir(m_path) : QFile::remove(m_path); }
    QString path() const { return m_path; }

private:
    QString m_path;
};

// findChild() searches the whole tree below the window by objectName. The catalogue's link names
// are passed here as they are, so each link's label must carry the link's name as its objectName.
QLabel *label(TfrmMain &window, const char *name)
{
    auto *found = window.findChild<QLabel *>(QLatin1String(name));
    // Every build stops here, not only a debug one: the tests go on to click the label.
    if (!found)
        qFatal("the menu has no label %s", name);
    return found;
}

// Builds the expected text from the same catalogue entry the menu uses, so it checks how the parts
// are put together rather than their wording. The name must be one the catalogue knows, because
// the found link is dereferenced at once.
QString missingVideoText(const char *name, const QString &folder)
{
    const auto *link = catalogue::findLink(QString::fromLatin1(name));
    // The format's line ends are reduced to a single \n, the form in which the box's text is
    // compared.
    return texts::format(texts::missingVideoFormat(),
                         QStringList{catalogue::caption(*link), catalogue::fileName(*link), folder})
        .replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// This process's descendants: its children, theirs, and so on.
QList<int> descendants()
{
    // Parent process id to the ids of its children, filled in one pass over /proc and then walked
    // from this process down.
    QHash<int, QList<int>> children;
    // Folders that are not processes have no stat file to open and drop out below. The entries
    // self and thread-self do open; their names convert to 0, which is filed under this process's
    // own parent, where the walk does not go.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this line, which is no error.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself hold blanks or parentheses, so
        // fields are counted from the last one. From "42 (a b) S 7 1" this leaves "S 7 1": rest[0]
        // is the state and rest[1], 7, the parent.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A read that came back empty splits into a single empty field and is skipped here.
        if (rest.size() > 1)
            children[rest[1].toInt()].append(entry.toInt());
    }
    QList<int> found;
    // Breadth first, starting from this process, which is not itself part of the result. value()
    // hands back a copy of the child list, so adding to pending does not disturb the inner loop. A
    // process whose parent has died hangs under another one and is not found, which is why the
    // cases below also look up ids directly.
    QList<int> pending{int(QCoreApplication::applicationPid())};
    while (!pending.isEmpty())
        for (const int child : children.value(pending.takeFirst())) {
            found.append(child);
            pending.append(child);
        }
    return found;
}

// The engine program and files of the build: the suite's own folder holds neither.
player::EngineSetup buildEngines(const QString &engineFolder = QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"))
{
    // The fields are filled by position, so adding or moving one in EngineSetup shifts these
    // paths. ZAFREL_COURSE_DIR has to be a string literal, since it is joined to the text after it
    // when compiling.
    return {{},           {}, QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
            engineFolder, {}, QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor")};
}

// A descendant running the program, or 0.
int descendantRunning(const QByteArray &program)
{
    // The first match is returned, so with two processes of the same program the caller can't tell
    // which one it got.
    for (const int pid : descendants()) {
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        // The kernel keeps 15 characters of the name in comm and ends it with a newline.
        // "zafrel-motorweb" is exactly 15 long and still matches whole; a longer program name
        // would not. Comparing the full name keeps "zafrel-motor" from matching the other engine.
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == program)
            return pid;
    }
    return 0;
}

// Looks for the library among the files mapped into this process. If the map can't be read the
// answer is false, the same as not loaded.
bool webEngineIsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// Qt Test runs the private slots in the order they stand, and one with a _data partner once for
// each row. init() comes before every row, not just before every function.
class tst_Launching : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The suite's program folder holds no course files; any there are left over from an
        // interrupted run of this suite, and would turn "missing" cases into plays.
        for (const auto &link : catalogue::links())
            if (link.fileName)
                QFile::remove(coursefolder::joinPath(coursefolder::programFolder(), catalogue::fileName(link)));
        // From here on openUrl() calls for these schemes in this process go to the recorder and no
        // outside program starts.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opens, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_opens, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_opens, "open");
    }

    void cleanupTestCase()
    {
        // The schemes must match those set in initTestCase(). Taking them off here happens while
        // m_opens, a member of the suite, still exists.
        for (const char *scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void init()
    {
        // Rows share the one recorder, so without this a row would also see the addresses of the
        // one before.
        m_opens.opened.clear();
        // A case whose pointer rested on a link leaves our engine's process started ahead for the
        // next: each case counts only its own processes.
        player::forgetPlay();
        // Processes may take a while to end after forgetPlay(), hence the wait. If some are still
        // there after 15 seconds, init() fails and Qt Test does not run the case.
        QTRY_VERIFY_WITH_TIMEOUT(descendants().isEmpty(), 15000);
    }

    void pathJoiningUsesOneSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        // clang-format off
        QTest::newRow("trailing separator") << "/opt/curso/" << "/opt/curso/Demo inventario.swf";
        QTest::newRow("no trailing separator") << "/opt/curso" << "/opt/curso/Demo inventario.swf";
        // The root folder is nothing but a separator: appending another would give "//Demo
        // inventario.swf".
        QTest::newRow("root folder") << "/" << "/Demo inventario.swf";
        // clang-format on
    }
    void pathJoiningUsesOneSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QCOMPARE(coursefolder::joinPath(folder, QStringLiteral("Demo inventario.swf")), path);
    }

    // An empty expected folder means the executable's path is refused. That is the outcome wanted
    // whenever the folder can't be told exactly, because a near guess could name a different
    // folder.
    void programFolderIsNeverAnotherFolder_data()
    {
        QTest::addColumn<QByteArray>("executable");
        QTest::addColumn<QString>("folder");
        // clang-format off
        QTest::newRow("plain") << QByteArray("/opt/curso/zafrel9demo") << "/opt/curso/";
        QTest::newRow("accents in UTF-8") << QByteArray("/opt/Español/zafrel9demo") << "/opt/Español/";
        // The byte F1 followed by a plain letter is not valid UTF-8, so decoding would put a
        // substitute in its place and name a folder that isn't this one. The escape ends at the
        // "o" because that is not a hex digit; a letter from a to f there would be swallowed by
        // it.
        QTest::newRow("a Latin-1 letter") << QByteArray("/opt/Espa\xf1ol/zafrel9demo") << "";
        QTest::newRow("a Latin-1 letter above") << QByteArray("/opt/a\xf1o/curso/zafrel9demo") << "";
        QTest::newRow("no path") << QByteArray() << "";
        // A relative path depends on the current folder, so it is refused like a missing one.
        QTest::newRow("a relative path") << QByteArray("curso/zafrel9demo") << "";
        // clang-format on
    }
    void programFolderIsNeverAnotherFolder()
    {
        QFETCH(QByteArray, executable);
        QFETCH(QString, folder);
        QCOMPARE(coursefolder::folderOfExecutable(executable), folder);
    }

    void programFolderEndsWithItsSeparator()
    {
        TfrmMain window;
        QCOMPARE(window.carpetaPrograma(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    }

    // The first two rows spell the text out and so pin the wording, the blanks before the line
    // ends included. The document's message stops after the file name, while the video's goes on
    // to the folder. The other rows take their text from missingVideoText().
    void missingFileMessagesNameCaptionFileAndFolder_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        // clang-format off
        QTest::newRow("lb_Demo1") << "lb_Demo1"
                                  << "No fue posible abrir el video \"Demo 1: Breve explicación del Zafrel\"\n\n"
                                     // clang-format on
                                     "No existe el archivo \"Demo Zafrel_Breve explicacion.swf\" \n"
                                     "en la carpeta:  " +
                                         folder;
        // clang-format off
        QTest::newRow("lb_Manual") << "lb_Manual"
                                   << "No fue posible abrir el documento \"Manual de instalación del Zafrel\"\n\n"
                                      // clang-format on
                                      "No existe el archivo \"ManualInst v9.pdf\" ";
        // clang-format off
        QTest::newRow("basic lesson 1") << "lb_Basico_L1" << missingVideoText("lb_Basico_L1", folder);
        QTest::newRow("its complete-course twin") << "lb_Completo_Cat_Equipos1"
                                                  << missingVideoText("lb_Completo_Cat_Equipos1", folder);
        QTest::newRow("blank before the extension") << "lb_Completo_Med_Activ"
                                                    << missingVideoText("lb_Completo_Med_Activ", folder);
        // clang-format on
    }
    void missingFileMessagesNameCaptionFileAndFolder()
    {
        QFETCH(QString, link);
        QFETCH(QString, text);
        TfrmMain window;
        window.show();
        SeenBox seen;
        // Arranged before the click because seen is read as soon as mouseClick() returns, and by
        // then the box must have been answered.
        answerNextBox(&seen);
        QTest::mouseClick(label(window, qPrintable(link)), Qt::LeftButton);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.title, QStringLiteral("Zafrel Demostración y curso en videos"));
        // A missing file is reported without an icon, unlike an engine that fails to start, which
        // shows the critical one.
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QVERIFY(seen.okIsDefaultAndEscape);
        QVERIFY(m_opens.opened.isEmpty());
    }

    // Two labels lead to the same file, each under its own caption. A lookup by file name instead
    // of by label would give both the same caption.
    void lessonPairsShowTheirOwnCaptions()
    {
        TfrmMain window;
        window.show();
        SeenBox basic, complete;
        answerNextBox(&basic);
        QTest::mouseClick(label(window, "lb_Basico_L1"), Qt::LeftButton);
        answerNextBox(&complete);
        QTest::mouseClick(label(window, "lb_Completo_Cat_Equipos1"), Qt::LeftButton);
        QVERIFY(basic.text.contains(QStringLiteral("\"Lección 1: Catálogo de equipos (primera parte)\"")));
        QVERIFY(complete.text.contains(QStringLiteral("\"Catálogo de equipos (primera parte) [Lección 1]\"")));
        // Field 0 is the line with the caption and field 1 the empty line after it. From field 2
        // on the text holds the file and the folder, which must be the same for both.
        QCOMPARE(basic.text.section(QLatin1Char('\n'), 2), complete.text.section(QLatin1Char('\n'), 2));
    }

    void aFolderNamedLikeTheFileCountsAsMissing()
    {
        // QFile::exists() is also true for a folder, so a check by that alone would hand this one
        // to the desktop as the manual.
        const CourseFile folder(QStringLiteral("ManualInst v9.pdf"), true);
        TfrmMain window;
        window.show();
        SeenBox seen;
        answerNextBox(&seen);
        QTest::mouseClick(label(window, "lb_Manual"), Qt::LeftButton);
        QVERIFY(seen.text.startsWith(QStringLiteral("No fue posible abrir el documento")));
        QVERIFY(m_opens.opened.isEmpty());
    }

    void presentDocumentsOpenOnTheDesktop()
    {
        const CourseFile manual(QStringLiteral("ManualInst v9.pdf"));
        const CourseFile about(QStringLiteral("Acerca del Centro de Soporte.pdf"));
        TfrmMain window;
        window.show();
        QTest::mouseClick(label(window, "lb_Manual"), Qt::LeftButton);
        QTest::mouseClick(label(window, "lb_AcercaCS"), Qt::LeftButton);
        // Compares order as well as content: the manual was clicked first.
        QCOMPARE(m_opens.opened, QList<QUrl>({QUrl::fromLocalFile(manual.path()), QUrl::fromLocalFile(about.path())}));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The desktop has no program for the address: the box names what did not open and why.
    void noProgramToOpenWithSaysSoInSpanish_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("document") << "lb_Manual"
                                  << "No se pudo abrir el documento «ManualInst v9.pdf»: no hay en esta computadora "
                                     "un programa que abra documentos PDF.";
        QTest::newRow("home page") << "lb_HomePage"
                                   << "No se pudo abrir la página «" + catalogue::homePageAddress() +
                                          "»: no hay en esta computadora un navegador de Internet.";
        // clang-format on
    }
    void noProgramToOpenWithSaysSoInSpanish()
    {
        QFETCH(QString, link);
        QFETCH(QString, text);
        // Needed by the document row: without the file the menu would report it missing before
        // asking the desktop. The home page row does not depend on it.
        const CourseFile manual(QStringLiteral("ManualInst v9.pdf"));
        QList<QUrl> asked;
        // Answers false for every address, which is how an opener reports that nothing could open
        // it, and notes what it was asked.
        desktop::setOpener([&asked](const QUrl &url) {
            asked << url;
            return false;
        });
        // A failed check leaves the function early, so the opener is taken off by a guard. It is
        // declared after asked and therefore runs before asked, which the lambda refers to, is
        // destroyed.
        const auto restore = qScopeGuard([] { desktop::setOpener({}); });
        TfrmMain window;
        window.show();
        SeenBox seen;
        answerNextBox(&seen);
        QTest::mouseClick(label(window, qPrintable(link)), Qt::LeftButton);
        // One request per click: a refusal leads to the box, not to a second try.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.title, QStringLiteral("Zafrel Demostración y curso en videos"));
        QVERIFY(seen.okIsDefaultAndEscape);
    }

    void homePageTurnsPurpleAndOpensEveryTime()
    {
        TfrmMain window;
        window.show();
        QLabel *home = label(window, "lb_HomePage");
        QCOMPARE(home->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QTest::mouseClick(home, Qt::LeftButton);
        // The colour changes on the first click and stays. The second click must still open the
        // address, so the visited state may not be used to skip it.
        QCOMPARE(home->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        QTest::mouseClick(home, Qt::LeftButton);
        const QUrl address(catalogue::homePageAddress());
        QCOMPARE(m_opens.opened, QList<QUrl>({address, address}));
        QCOMPARE(home->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    }

    void iconsOpenNothing()
    {
        TfrmMain window;
        window.show();
        // One icon for each kind of link: a video, a document and the home page.
        for (const char *icon : {"im_Demo1", "im_Manual", "im_HomePage"}) {
            auto *widget = window.findChild<QWidget *>(QLatin1String(icon));
            QVERIFY2(widget, icon);
            QTest::mouseClick(widget, Qt::LeftButton);
        }
        QVERIFY(m_opens.opened.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aPlayerThatCannotStartLeavesTheMenuAsItWas()
    {
        // An empty folder in place of Ruffle's files. The engine programs keep their real paths,
        // so what fails is the start of the play and not the search for the movie, which the next
        // line creates.
        const QTemporaryDir noEngine;
        const CourseFile movie(QStringLiteral("Catalogo de equipos (Primera parte).swf"));

        TfrmMain window(nullptr, buildEngines(noEngine.path()));
        window.show();
        auto *section = window.findChild<QWidget *>(QStringLiteral("expnl_Cat"));
        auto *pageComplete = window.findChild<QWidget *>(QStringLiteral("pgCompleto"));
        QVERIFY(section && pageComplete);
        // The press lands at x 40, y 176 in the pager and must bring up pgCompleto. The page is
        // waited for, as it need not be visible by the time the press returns.
        QTest::mousePress(window.findChild<QWidget *>(QStringLiteral("OfficePager")), Qt::LeftButton, {},
                          QPoint(40, 36 + 60 * 2 + 20));
        QTRY_VERIFY(pageComplete->isVisible());
        // Clicks near the right end of the section's top edge to open it. The height of 178 is
        // then the state that each failed play must leave untouched.
        QTest::mouseClick(section, Qt::LeftButton, {}, QPoint(section->width() - 11, 10));
        QTRY_COMPARE(section->height(), 178);

        // The second round shows that a failure leaves nothing behind that would stop or change
        // the next attempt.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SeenBox seen;
            answerNextBox(&seen);
            QTest::mouseClick(label(window, "lb_Completo_Cat_Equipos1"), Qt::LeftButton);
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QVERIFY2(!seen.text.isEmpty(), "the error box names the failure");
            QVERIFY(pageComplete->isVisible());
            QCOMPARE(section->height(), 178);
            QVERIFY(window.isEnabled());
        }
    }

    // Ruffle plays in a process of its own, started for the movie and gone with its window: the
    // launcher never loads the web engine, and nothing of the play stays behind.
    void rufflePlaysInAProcessThatEndsWithTheWindow()
    {
        // A library that has been loaded normally stays mapped, so this would also fail if an
        // earlier case had brought the web engine into this process.
        QVERIFY(!webEngineIsLoaded());
        QVERIFY(descendants().isEmpty());
        const QTemporaryDir folder;
        const QString movie = folder.filePath(QStringLiteral("leccion.swf"));
        QFile file(movie);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain text, which our own engine refuses, so the play falls to Ruffle.
        file.write("no es un video que nuestro motor reproduzca");
        file.close();

        QList<int> whilePlaying;
        // Starts as true so that the check further down fails if the timer never saw the window.
        bool loadedWhilePlaying = true;
        {
            TfrmVideo window(nullptr, buildEngines());
            QTimer watch;
            // Reproducir() does not return until the window is closed, so the look at the
            // processes has to come from a timer that runs meanwhile. Ticks before the window is
            // visible do nothing; the first one after that takes the snapshot and closes it.
            connect(&watch, &QTimer::timeout, [&] {
                if (!window.isVisible())
                    return;
                // Stopped before close(), so a later tick can't overwrite the snapshot with the
                // processes of a play that is ending.
                watch.stop();
                whilePlaying = descendants();
                loadedWhilePlaying = webEngineIsLoaded();
                window.close();
            });
            watch.start(5);
            window.Reproducir(QStringLiteral("Lección de prueba"), movie, 774, 608);
        }
        // Needed for the wait below to mean something: with an empty list anyLeft() would be false
        // at once.
        QVERIFY2(!whilePlaying.isEmpty(), "no engine process ran");
        QVERIFY(!loadedWhilePlaying);
        // Gone, not only handed to another parent.
        const auto anyLeft = [&] {
            // The /proc entry of a process that has ended stays until its parent collects it, so
            // this also waits for that.
            return std::any_of(whilePlaying.cbegin(), whilePlaying.cend(),
                               [](int pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!anyLeft(), 10000);
        // Catches a process started after the snapshot, which the list of ids does not hold.
        QCOMPARE(descendants(), QList<int>());
        QVERIFY(!webEngineIsLoaded());
    }

    // A process started while the pointer rests on a link is the one the play takes; one the play
    // never comes for ends when the pointer leaves.
    void processStartedAheadIsTakenOrEnds_data()
    {
        // Both engines are tried with both endings. The bytes decide which engine is left running:
        // the button movie is accepted by ours, the plain text is refused and passes to Ruffle's.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("played");
        const QByteArray ours = fixtures::buttonMovie();
        const QByteArray notOurs("no es un video que nuestro motor reproduzca");
        // clang-format off
        QTest::newRow("ours, the link is clicked") << ours << QByteArray("zafrel-motor") << true;
        QTest::newRow("ours, the pointer leaves") << ours << QByteArray("zafrel-motor") << false;
        QTest::newRow("Ruffle's, the link is clicked") << notOurs << QByteArray("zafrel-motorweb") << true;
        QTest::newRow("Ruffle's, the pointer leaves") << notOurs << QByteArray("zafrel-motorweb") << false;
        // clang-format on
    }

    void processStartedAheadIsTakenOrEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, program);
        QFETCH(bool, played);
        const QTemporaryDir folder;
        const QString movie = folder.filePath(QStringLiteral("leccion.swf"));
        QFile file(movie);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        // Our engine's process checks the movie; when it refuses it, Ruffle's starts.
        player::preparePlay(movie, buildEngines());
        int startedAhead = 0;
        // The assignment sits inside the condition because the macro evaluates it over and over
        // until a process turns up; startedAhead then holds its id.
        QTRY_VERIFY_WITH_TIMEOUT((startedAhead = descendantRunning(program)) != 0, 10000);
        // When the movie is not played, this single id is what must disappear. A play replaces the
        // list with all the processes seen during it.
        QList<int> whilePlaying{startedAhead};
        if (played) {
            TfrmVideo window(nullptr, buildEngines());
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&] {
                if (!window.isVisible())
                    return;
                watch.stop();
                whilePlaying = descendants();
                window.close();
            });
            watch.start(5);
            window.Reproducir(QStringLiteral("Lección de prueba"), movie, 774, 608);
            // The play must have used the process already running. Had it started a new one, this
            // id would be absent or the work done ahead wasted.
            QVERIFY(whilePlaying.contains(startedAhead));
        } else {
            // Does what the pointer leaving the link stands for in the rows: the prepared play is
            // given up and its process has to end.
            player::forgetPlay();
        }
        const auto anyLeft = [&] {
            return std::any_of(whilePlaying.cbegin(), whilePlaying.cend(),
                               [](int pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!anyLeft(), 10000);
        QCOMPARE(descendants(), QList<int>());
    }

    // Every one of the links, clicked with its file in the program folder: a video opens a
    // player titled after the label at the link's size, a document or the home page opens on
    // the desktop.
    void everyLinkDoesWhatItsRowSays()
    {
        // Held by pointer because a CourseFile deletes its file when destroyed: a vector of the
        // objects themselves would copy them as it grows and remove files still in use.
        std::vector<std::unique_ptr<CourseFile>> files;
        // Skips names already on disk. That includes a file made a moment ago for another link, as
        // with lesson 1 and its twin, so each file has one owner.
        for (const auto &link : catalogue::links())
            if (link.fileName &&
                !QFile::exists(coursefolder::joinPath(coursefolder::programFolder(), catalogue::fileName(link))))
                files.push_back(std::make_unique<CourseFile>(catalogue::fileName(link)));

        TfrmMain window(nullptr, buildEngines());
        window.show();
        for (const auto &link : catalogue::links()) {
            const QString name = QLatin1String(link.name);
            // init() clears the recorder once for the whole case; here each link needs its own
            // count.
            m_opens.opened.clear();
            QString title;
            QString movieArea;
            QSize outer;
            QString message;
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&] {
                // An unexpected box is noted and closed, because otherwise it would hold up the
                // click and the run would hang instead of failing with the link's name.
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    message = box->text();
                    box->close();
                }
                // Asked for again, as the modal window may be a different one once a box has been
                // closed.
                auto *player = qobject_cast<TfrmVideo *>(QApplication::activeModalWidget());
                if (!player || !player->isVisible())
                    return;
                title = player->windowTitle();
                // What a screen reader names the movie's area.
                movieArea = QAccessible::queryAccessibleInterface(player->findChild<TShockwaveFlash *>())
                                ->text(QAccessible::Name);
                // The link's size is that of the whole window, so the frame is measured along with
                // it.
                outer = player->frameGeometry().size();
                // Lets the click that opened the player return. Everything wanted from the window
                // must be read before this.
                player->close();
            });
            watch.start(5);
            QTest::mouseClick(label(window, link.name), Qt::LeftButton);
            watch.stop();
            QVERIFY2(message.isEmpty(), qPrintable(name + QLatin1String(": ") + message));

            switch (link.kind) {
            case catalogue::Kind::Video:
                QCOMPARE(title, texts::format(texts::playerTitleFormat(), {label(window, link.name)->text()}));
                QCOMPARE(movieArea, label(window, link.name)->text());
                QCOMPARE(outer, QSize(link.width, link.height));
                QVERIFY2(m_opens.opened.isEmpty(), qPrintable(name));
                break;
            case catalogue::Kind::Document:
                QCOMPARE(m_opens.opened, QList<QUrl>({QUrl::fromLocalFile(coursefolder::joinPath(
                                             window.carpetaPrograma(), catalogue::fileName(link)))}));
                break;
            case catalogue::Kind::HomePage:
                QCOMPARE(m_opens.opened, QList<QUrl>({QUrl(catalogue::homePageAddress())}));
                break;
            }
            // Covers all kinds at once: a video must have given a title, and the others must not
            // have opened a player. For a document the title is empty and the kind is not Video,
            // so both sides are true.
            QVERIFY2(title.isEmpty() == (link.kind != catalogue::Kind::Video), qPrintable(name));
        }
    }

    // The whole menu by keyboard alone: a demonstration played, a section opened, its third link
    // reached, a document opened, each by the same steps as a click.
    void theKeyboardAloneDrivesTheMenu()
    {
        const auto fileOf = [](const char *name) {
            return catalogue::fileName(*catalogue::findLink(QString::fromLatin1(name)));
        };
        const CourseFile demo(fileOf("lb_Demo1"));
        const CourseFile document(fileOf("lb_AcercaCS"));
        TfrmMain window(nullptr, buildEngines());
        window.show();
        window.activateWindow();
        // Key focus needs the active window; without this wait the first Tab could go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList played;
        QTimer watch;
        // Closes each player as soon as it is visible, so that the key press that opened it can
        // return, and keeps the titles to count the plays.
        connect(&watch, &QTimer::timeout, [&played] {
            auto *player = qobject_cast<TfrmVideo *>(QApplication::activeModalWidget());
            if (!player || !player->isVisible())
                return;
            played << player->windowTitle();
            player->close();
        });
        watch.start(5);
        const auto focused = [&window] {
            return window.focusWidget() ? window.focusWidget()->objectName() : QString();
        };

        // The number of Tabs depends on the order of the focus stops: a new control ahead of the
        // first link changes this count and the 14 further down.
        QVERIFY(testsupport::pressKeys(&window, QStringLiteral("Tab*4")));
        QCOMPARE(focused(), QStringLiteral("lb_Demo1"));
        QVERIFY(testsupport::pressKeys(&window, QStringLiteral("Enter")));
        QCOMPARE(played, QStringList{texts::format(texts::playerTitleFormat(), {label(window, "lb_Demo1")->text()})});
        // Closing the player must bring the focus back to the link, or the keys that follow would
        // start from another place.
        QCOMPARE(focused(), QStringLiteral("lb_Demo1"));

        // Two pages on, Tab reaches the section's own header and Space opens it. Its links can
        // only be walked to once it is expanded.
        QVERIFY(testsupport::pressKeys(&window, QStringLiteral("Ctrl+PgDn*2 Tab Space")));
        QCOMPARE(focused(), QStringLiteral("expnl_Ini"));
        QVERIFY(window.findChild<ExpanderPanel *>(QStringLiteral("expnl_Ini"))->isExpanded());
        QVERIFY(testsupport::pressKeys(&window, QStringLiteral("Down*3")));
        QCOMPARE(focused(), QStringLiteral("lb_Completo_Ini_ImportaZafrel8"));

        QVERIFY(testsupport::pressKeys(&window, QStringLiteral("Tab*14")));
        QCOMPARE(focused(), QStringLiteral("lb_AcercaCS"));
        QVERIFY(testsupport::pressKeys(&window, QStringLiteral("Space")));
        QCOMPARE(m_opens.opened, QList<QUrl>{QUrl::fromLocalFile(document.path())});
        // Still the one play from the start: moving through the links and opening the document did
        // not start another.
        QCOMPARE(played.size(), 1);
    }

private:
    // A member, so it lives through all the cases and is still there when cleanupTestCase()
    // removes the handlers that point to it.
    OpenRecorder m_opens;
};

// The application has to exist before any case makes a window. It is kept in a variable declared
// ahead of the suite, so it outlasts both the run and the suite.
int main(int argc, char **argv)
{
    const auto application = prepareApplication(argc, argv);
    tst_Launching suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_launching.moc"
