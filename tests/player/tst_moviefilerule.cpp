/*
 * Checks which file system entries the two movie readers, playback::loadMovieFile and
 * player::openCheckedMovie, accept under a movie's name. For each row of a table a fresh temporary
 * course folder gets one kind of entry, and both readers are asked about the same path. A second
 * test runs each reader in a loop while a thread swaps the movie with a pipe, and counts how often
 * somebody had the pipe open.
 */
#include "tests/playback/moviefixtures.h"

#include "playback/moviefile.h"
#include "player/ruffle/moviecheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// What stands under the movie's name in the course folder.
enum class Under {
    RegularFile,
    LinkToAFileInside,
    LinkToAFileOutside,
    LinkToAFolderInside,
    Pipe,
    LinkToADevice,
    Nothing,
    UnreadableFile,
    Folder,
};

// The course folder "curso" with a playable movie in it and one beside it, outside.
class CourseFolder
{
public:
    // The folder has to exist before the movies are written, because QFile creates no directories;
    // the && chain stops at the first step that fails. Nothing stands at curso/leccion.swf yet,
    // that is left to put().
    CourseFolder()
    {
        m_valid = m_root.isValid() && QDir(m_root.path()).mkpath(QStringLiteral("curso/imagenes")) &&
                  write(QStringLiteral("curso/otra.swf")) && write(QStringLiteral("fuera.swf"));
    }

    bool isValid() const { return m_valid; }
    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString moviePath() const { return m_root.filePath(QStringLiteral("curso/leccion.swf")); }

    // Call it once per folder: symlink and mkfifo fail when the name is already taken. Returns
    // false when the entry could not be made.
    bool put(Under under)
    {
        const QByteArray movie = QFile::encodeName(moviePath());
        const auto linkTo = [&](const QString &target) {
            return ::symlink(QFile::encodeName(target).constData(), movie.constData()) == 0;
        };
        switch (under) {
        case Under::RegularFile:
            return write(QStringLiteral("curso/leccion.swf"));
        case Under::LinkToAFileInside:
            // A relative target is resolved from the folder that holds the link, so this means
            // curso/otra.swf.
            return linkTo(QStringLiteral("otra.swf"));
        case Under::LinkToAFileOutside:
            return linkTo(m_root.filePath(QStringLiteral("fuera.swf")));
        case Under::LinkToAFolderInside:
            return linkTo(QStringLiteral("imagenes"));
        case Under::Pipe:
            return ::mkfifo(movie.constData(), 0644) == 0;
        case Under::LinkToADevice:
            return linkTo(QStringLiteral("/dev/zero"));
        case Under::Nothing:
            return true;
        case Under::UnreadableFile:
            // The mode is taken away after writing; with mode 0 in place the file could not be
            // opened to fill it.
            return write(QStringLiteral("curso/leccion.swf")) && ::chmod(movie.constData(), 0) == 0;
        case Under::Folder:
            return QDir(m_root.path()).mkpath(QStringLiteral("curso/leccion.swf"));
        }
        return false;
    }

private:
    // Puts the same bytes under whichever name is given, so the rows differ in place and kind of
    // entry, not in content. A short write counts as a failure.
    bool write(const QString &relative)
    {
        const QByteArray bytes = fixtures::newMovie().showFrame().movie();
        QFile file(m_root.filePath(relative));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_root;
    bool m_valid = false;
};

} // namespace

Q_DECLARE_METATYPE(Under)
Q_DECLARE_METATYPE(std::function<bool(const QString &)>)

// Both engines read a movie by one rule: a regular file inside the movie's folder once links are
// followed, opened without waiting on what is not a file.
class tst_MovieFileRule final : public QObject
{
    Q_OBJECT

private slots:
    void bothEnginesTakeTheSameFiles_data();
    void bothEnginesTakeTheSameFiles();
    void pipeSwappedInIsNeverOpened_data();
    void pipeSwappedInIsNeverOpened();
};

void tst_MovieFileRule::bothEnginesTakeTheSameFiles_data()
{
    QTest::addColumn<Under>("under");
    QTest::addColumn<bool>("played");
    // clang-format off
    QTest::newRow("a regular file") << Under::RegularFile << true;
    QTest::newRow("a link to a file inside the folder") << Under::LinkToAFileInside << true;
    QTest::newRow("a link to a file outside the folder") << Under::LinkToAFileOutside << false;
    QTest::newRow("a link to a folder inside the folder") << Under::LinkToAFolderInside << false;
    // Opening a pipe for reading waits until a writer comes, so a plain blocking open would hang
    // here instead of failing.
    QTest::newRow("a pipe nobody writes to") << Under::Pipe << false;
    // /dev/zero has no end; reading it until end of file would never finish.
    QTest::newRow("a link to a device") << Under::LinkToADevice << false;
    QTest::newRow("nothing") << Under::Nothing << false;
    QTest::newRow("a file that cannot be read") << Under::UnreadableFile << false;
    QTest::newRow("a folder") << Under::Folder << false;
    // clang-format on
}

void tst_MovieFileRule::bothEnginesTakeTheSameFiles()
{
    QFETCH(Under, under);
    QFETCH(bool, played);
    if (under == Under::UnreadableFile && ::geteuid() == 0)
        QSKIP("the super-user reads any file");
    CourseFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.put(under));

    const playback::LoadResult native = playback::loadMovieFile(folder.moviePath());
    QCOMPARE(bool(native.movie), played);
    if (!played)
        QCOMPARE(native.failure->kind, playback::EngineFailure::Kind::Unreadable);

    const player::CheckedMovie ruffle = player::openCheckedMovie(folder.moviePath());
    QCOMPARE(ruffle.problem, played ? player::MovieProblem::None : player::MovieProblem::Unreadable);
}

using Reads = std::function<bool(const QString &moviePath)>; // whether the movie would play

void tst_MovieFileRule::pipeSwappedInIsNeverOpened_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::newRow("our engine") << Reads([](const QString &path) { return bool(playback::loadMovieFile(path).movie); });
    QTest::newRow("Ruffle") << Reads(
        [](const QString &path) { return player::openCheckedMovie(path).problem == player::MovieProblem::None; });
}

// A thread keeps exchanging the movie with a pipe, and after each exchange looks whether anyone has
// the pipe open for reading; doing so would also free a read that waits on it.
void tst_MovieFileRule::pipeSwappedInIsNeverOpened()
{
    QFETCH(Reads, reads);
    CourseFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.put(Under::RegularFile));
    const QByteArray movie = QFile::encodeName(folder.moviePath());
    const QByteArray pipe = QFile::encodeName(folder.path(QStringLiteral("curso/tubo")));
    // RENAME_EXCHANGE needs both names to exist on one file system, so the pipe is made beside the
    // movie.
    QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);

    std::atomic<bool> stop = false;
    std::atomic<int> pipeOpened = 0;
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, movie.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE);
            // After an odd number of exchanges the pipe has the movie's name, after an even number
            // its own, and a reader keeps what it opened through a rename. So both names are
            // tried.
            for (const QByteArray &name : {movie, pipe}) {
                // Without a reader the pipe refuses a writer that does not wait.
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                struct stat status = {};
                if (writer < 0)
                    continue;
                // Opening the regular file for writing succeeds too, and without O_TRUNC leaves
                // its bytes alone. fstat therefore picks out the pipe, and the bool adds 0 or 1.
                pipeOpened += ::fstat(writer, &status) == 0 && S_ISFIFO(status.st_mode);
                ::close(writer);
            }
        }
    });
    int played = 0;
    for (int i = 0; i < 2000; ++i)
        played += reads(folder.moviePath());
    // No check macro stands between the thread's start and the join: one that returned early would
    // destroy a thread still joinable and end the program. After the join pipeOpened no longer
    // changes.
    stop = true;
    swapper.join();
    QCOMPARE(pipeOpened.load(), 0);
    // The exchange really raced the reads: the movie was read between the exchanges.
    QVERIFY(played > 0);
}

QTEST_GUILESS_MAIN(tst_MovieFileRule)
#include "tst_moviefilerule.moc"
