/*
 * Checks how addresses of the zafrel scheme turn into bytes. resolveRequest maps an address and
 * two folders to a ServedFile, and openServedFile or ServedFiles::open turns that into a device to
 * read, or into null when the request is refused. initTestCase builds the tree under m_root that
 * the tests calling resolve() share, while tests that race or replace files work in a temporary
 * folder of their own. Data rows pair an address or a file name with the expected result.
 */
#include "player/ruffle/enginefiles.h"
#include "player/ruffle/moviecheck.h"
#include "player/ruffle/schemerequest.h"
#include "swf/moviewriter.h"
#include "tests/support/loadaddresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <thread>

using player::ServedFile;

// QTest stores every cell of a data table by its metatype, so enums used as columns are declared
// here, at global scope and ahead of the first addColumn that names them.
Q_DECLARE_METATYPE(ServedFile::Source)
Q_DECLARE_METATYPE(loadaddresses::Outcome)

// A movie folder with a sub-folder and links, an engine folder with every engine file plus one
// more, and a secret beside them that nothing may reach.
class tst_SchemeRequest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QTest runs the function ending in _data first and then calls its partner once per row, so
    // the two names must stay in step.
    void requestIsServedOrRefused_data();
    void requestIsServedOrRefused();
    void engineGetsItsModuleAsWasm();
    void movieAddressRoundTrips_data();
    void movieAddressRoundTrips();
    void servedFileIsReadFromWhatWasChecked_data();
    void servedFileIsReadFromWhatWasChecked();
    void swappedInLinkNeverServesTheOutside_data();
    void swappedInLinkNeverServesTheOutside();
    void checkedMovieIsServedOnceUncheckedAgain_data();
    void checkedMovieIsServedOnceUncheckedAgain();
    void movieLoadIsServedOrRefused_data();
    void movieLoadIsServedOrRefused();

private:
    void touch(const QString &relative);
    ServedFile resolve(const QUrl &url) const;

    QTemporaryDir m_root;
};

// A failing QVERIFY returns from this helper alone. The test is marked as failed, but the calling
// loop goes on to its next file.
void tst_SchemeRequest::touch(const QString &relative)
{
    QFile file(m_root.filePath(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Engine folder first, movie folder second: both are plain strings, so exchanging them would still
// compile and would make the two areas answer for each other.
ServedFile tst_SchemeRequest::resolve(const QUrl &url) const
{
    return player::resolveRequest(url, m_root.filePath(QStringLiteral("ruffle")),
                                  m_root.filePath(QStringLiteral("curso")));
}

void tst_SchemeRequest::initTestCase()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    for (const char *folder : {"curso", "curso/imagenes", "ruffle"})
        QVERIFY(root.mkpath(QLatin1String(folder)));
    // Taken from the program's own list, so a file added there is created and tested without a
    // change here. The files stay empty, because the address tests look at where a request leads
    // and not at content.
    for (const QString &name : player::engineFileNames())
        touch(QStringLiteral("ruffle/") + name);
    // LICENSE_MIT and secreto.txt really exist, so a refusal cannot be put down to a missing file.
    // The name %41.swf holds a literal percent sign, which a second decoding would turn into
    // A.swf, a file that is not there.
    for (const char *name : {"ruffle/LICENSE_MIT", "secreto.txt", "curso/Demo Zafrel_Programación.swf",
                             "curso/imagenes/logo.png", "curso/%41.swf"})
        touch(QString::fromUtf8(name));
    // One link leads out of the movie folder and the next stays inside, so the rows can tell a
    // rule about a link's target from a ban on links.
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("secreto.txt")),
                        m_root.filePath(QStringLiteral("curso/fuera.txt"))));
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("curso/imagenes/logo.png")),
                        m_root.filePath(QStringLiteral("curso/dentro.png"))));
    // Links a folder in the middle of a path: curso/raiz/secreto.txt exists through it, though its
    // last component is no link.
    QVERIFY(QFile::link(m_root.path(), m_root.filePath(QStringLiteral("curso/raiz"))));
}

void tst_SchemeRequest::requestIsServedOrRefused_data()
{
    // The column names are the keys that QFETCH looks up in the test, so both places must spell
    // them alike.
    QTest::addColumn<QString>("address");
    QTest::addColumn<ServedFile::Source>("source");

    const auto served = ServedFile::Source::File;
    const auto resource = ServedFile::Source::Resource;
    const auto refused = ServedFile::Source::Refused;
    // Most refused rows name something that exists by another reading of the address. The address
    // %2541.swf decodes once to %41.swf, which is served; decoded twice it would give A.swf and
    // fail the row. Cut at its nul, dentro.png%00.swf would name a file that may be served.
    const struct
    {
        const char *name;
        const char *address;
        ServedFile::Source source;
    } rows[] = {
        {"host page", "zafrel://app/player.html", resource},
        {"host script", "zafrel://app/host.js", resource},
        {"the movie, spaces and accents encoded", "zafrel://app/movie/Demo%20Zafrel_Programaci%C3%B3n.swf", served},
        {"the movie with a query", "zafrel://app/movie/Demo%20Zafrel_Programaci%C3%B3n.swf?leccion=1", served},
        {"a file in a sub-folder", "zafrel://app/movie/imagenes/logo.png", served},
        {"a link that stays inside", "zafrel://app/movie/dentro.png", served},
        {"an unknown page", "zafrel://app/otra.html", refused},
        {"an engine file off the list", "zafrel://app/ruffle/LICENSE_MIT", refused},
        {"an engine file in a sub-folder", "zafrel://app/ruffle/x/ruffle.js", refused},
        {"the engine folder itself", "zafrel://app/ruffle/", refused},
        {"the movie folder itself", "zafrel://app/movie/", refused},
        {"a sub-folder", "zafrel://app/movie/imagenes", refused},
        {"a missing file", "zafrel://app/movie/no-existe.swf", refused},
        {"parent segment", "zafrel://app/movie/../secreto.txt", refused},
        {"parent segment inside", "zafrel://app/movie/imagenes/../../secreto.txt", refused},
        {"dot segment", "zafrel://app/movie/./dentro.png", refused},
        {"escaped dots", "zafrel://app/movie/%2e%2e/secreto.txt", refused},
        {"escaped slash", "zafrel://app/movie/..%2Fsecreto.txt", refused},
        {"escaped backslash", "zafrel://app/movie/..%5Csecreto.txt", refused},
        {"escaped percent is a percent sign", "zafrel://app/movie/%2541.swf", served},
        {"escaped nul", "zafrel://app/movie/dentro.png%00.swf", refused},
        {"absolute path after the area", "zafrel://app/movie//etc/passwd", refused},
        {"backslash", "zafrel://app/movie/imagenes\\logo.png", refused},
        {"a link that leads out", "zafrel://app/movie/fuera.txt", refused},
        {"a linked folder that leads out", "zafrel://app/movie/raiz/secreto.txt", refused},
        {"another host", "zafrel://otro/movie/dentro.png", refused},
        {"a port", "zafrel://app:8080/player.html", refused},
        {"user information", "zafrel://yo@app/player.html", refused},
        {"another scheme", "file:///etc/passwd", refused},
        {"a web address", "https://app/movie/dentro.png", refused},
    };
    for (const auto &row : rows)
        // clang-format off
        QTest::newRow(row.name) << QString::fromUtf8(row.address) << row.source;
    // clang-format on
    for (const QString &name : player::engineFileNames())
        QTest::addRow("engine file %s", qPrintable(name)) << QStringLiteral("zafrel://app/ruffle/") + name << served;
}

void tst_SchemeRequest::requestIsServedOrRefused()
{
    QFETCH(QString, address);
    QFETCH(ServedFile::Source, source);
    const ServedFile file = resolve(QUrl(address));
    QCOMPARE(file.source, source);
    // The path is checked just for rows served from disk; host pages come from resources and
    // refused rows have no file to locate.
    if (source == ServedFile::Source::File) {
        // The temporary folder may itself lie behind a link, while served paths come back
        // canonical, so the prefix must be canonical too.
        const QString root = QDir(m_root.path()).canonicalPath();
        // The closing slash matters: without it a sibling such as curso2 would pass as part of
        // curso.
        QVERIFY2(file.path.startsWith(root + QStringLiteral("/curso/")) ||
                     file.path.startsWith(root + QStringLiteral("/ruffle/")),
                 qPrintable(file.path));
    }
}

void tst_SchemeRequest::engineGetsItsModuleAsWasm()
{
    for (const QString &name : player::engineFileNames()) {
        // Browsers compile WebAssembly from a streamed response only when its type is
        // application/wasm, so the module must not fall back to a general type.
        const QByteArray expected = name.endsWith(QLatin1String(".wasm")) ? "application/wasm" : "text/javascript";
        QCOMPARE(resolve(QUrl(QStringLiteral("zafrel://app/ruffle/") + name)).mimeType, expected);
    }
    QCOMPARE(resolve(QUrl(QStringLiteral("zafrel://app/player.html"))).mimeType, QByteArray("text/html"));
}

void tst_SchemeRequest::movieAddressRoundTrips_data()
{
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("spaces and accents") << QStringLiteral("Demo Zafrel_Programación.swf");
    // movieUrl has to write this name as %2541.swf. Left bare, the address would decode to A.swf
    // and the request would be refused.
    QTest::newRow("a percent sign") << QStringLiteral("%41.swf");
    // clang-format on
}

void tst_SchemeRequest::movieAddressRoundTrips()
{
    QFETCH(QString, name);
    const QString movie = m_root.filePath(QStringLiteral("curso/") + name);
    // Goes from path to address and back: movieUrl encodes the name, and resolve decodes it
    // against the same curso folder.
    const ServedFile file = resolve(player::movieUrl(movie));
    QCOMPARE(file.source, ServedFile::Source::File);
    QCOMPARE(file.path, QFileInfo(movie).canonicalFilePath());
    // The movie was created empty, so its type cannot have come from its content.
    QCOMPARE(file.mimeType, QByteArray("application/x-shockwave-flash"));
}

void tst_SchemeRequest::servedFileIsReadFromWhatWasChecked_data()
{
    QTest::addColumn<QString>("address");
    // The start of what must be read, which lets the host page be known by its first line. Empty
    // means that no device may be opened at all.
    QTest::addColumn<QByteArray>("content");
    // clang-format off
    QTest::newRow("a file of the folder") << QStringLiteral("zafrel://app/movie/imagenes/logo.png") << QByteArray("logo");
    QTest::newRow("a link that stays inside") << QStringLiteral("zafrel://app/movie/dentro.png") << QByteArray("logo");
    QTest::newRow("the host page") << QStringLiteral("zafrel://app/player.html") << QByteArray("<!DOCTYPE html>");
    QTest::newRow("refused") << QStringLiteral("zafrel://app/movie/fuera.txt") << QByteArray();
    // clang-format on
}

void tst_SchemeRequest::servedFileIsReadFromWhatWasChecked()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, content);
    QFile logo(m_root.filePath(QStringLiteral("curso/imagenes/logo.png")));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write("logo");
    // Closing flushes the four bytes, which must be on disk before the file is opened again for
    // serving. initTestCase had left it empty.
    logo.close();
    const std::unique_ptr<QIODevice> served = player::openServedFile(resolve(QUrl(address)));
    // Compares two truth values: a refused request must give null, and the other rows must give a
    // device.
    QCOMPARE(bool(served), !content.isEmpty());
    if (served)
        QVERIFY(served->readAll().startsWith(content));
}

void tst_SchemeRequest::swappedInLinkNeverServesTheOutside_data()
{
    // Beside the served name lies a link out of the folder; a thread keeps exchanging the two.
    QTest::addColumn<QString>("address");
    // The name inside curso that the thread exchanges with its link; it may be the file itself or
    // a folder on the way to it.
    QTest::addColumn<QString>("swapped");
    // clang-format off
    QTest::newRow("a file and a link to a file") << QStringLiteral("zafrel://app/movie/carrera.txt")
                                                 << QStringLiteral("carrera.txt");
    // Here the last component is an ordinary file on both sides and the folder above it changes,
    // so a check of the last name alone would miss the exchange.
    QTest::newRow("a folder and a link to a folder") << QStringLiteral("zafrel://app/movie/tramo/carrera.txt")
                                                     << QStringLiteral("tramo");
    // clang-format on
}

void tst_SchemeRequest::swappedInLinkNeverServesTheOutside()
{
    QFETCH(QString, address);
    QFETCH(QString, swapped);
    QTemporaryDir root;
    QDir folder(root.path());
    QVERIFY(folder.mkpath(QStringLiteral("curso/tramo")) && folder.mkpath(QStringLiteral("fuera")));
    // The same file name exists inside and outside with different text, so the bytes read tell
    // which of the two was opened.
    for (const auto &[name, text] :
         {std::pair{"curso/carrera.txt", "dentro"}, std::pair{"curso/tramo/carrera.txt", "dentro"},
          std::pair{"fuera/carrera.txt", "SECRETO"}}) {
        QFile file(root.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The link's target has the same kind as the name it replaces, a folder for tramo and a file
    // otherwise, so the address leads to a readable file after either swap.
    const QString outside =
        swapped == QLatin1String("tramo") ? QStringLiteral("fuera") : QStringLiteral("fuera/carrera.txt");
    const QString inPlace = root.filePath(QStringLiteral("curso/") + swapped);
    // The link lies beside the name it trades with, which keeps both on one file system, as the
    // exchange by rename requires.
    const QString link = inPlace + QStringLiteral(".enlace");
    QVERIFY(QFile::link(root.filePath(outside), link));

    std::atomic<bool> stop = false;
    // RENAME_EXCHANGE swaps both names in one step, so neither is ever absent. Between this start
    // and the join no QVERIFY or QCOMPARE may stand: they return on failure, and destroying a
    // running std::thread ends the program.
    std::thread swapper([&] {
        const QByteArray a = QFile::encodeName(inPlace);
        const QByteArray b = QFile::encodeName(link);
        while (!stop)
            ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
    });
    int inside = 0;
    int leaked = 0;
    for (int i = 0; i < 3000; ++i) {
        // Each round resolves and opens anew, so a swap can fall before the check, after it or
        // between the two. The engine folder is empty because both addresses lie in the movie
        // area.
        const std::unique_ptr<QIODevice> served = player::openServedFile(
            player::resolveRequest(QUrl(address), QString(), root.filePath(QStringLiteral("curso"))));
        // A refusal in mid-swap is a fair answer and raises neither count; what matters is that no
        // secret text comes out.
        const QByteArray content = served ? served->readAll() : QByteArray();
        inside += content == "dentro";
        leaked += content.contains("SECRETO");
    }
    stop = true;
    swapper.join();
    QCOMPARE(leaked, 0);
    // The swap really raced the requests: the file inside was served between the swaps.
    QVERIFY(inside > 0);
}

void tst_SchemeRequest::checkedMovieIsServedOnceUncheckedAgain_data()
{
    QTest::addColumn<QString>("asked");
    // How many requests for the same movie come before the one that is judged.
    QTest::addColumn<int>("askedBefore");
    QTest::addColumn<bool>("forgotten");
    QTest::addColumn<QString>("served"); // the movie whose bytes it gets; empty when refused
    // The engine checked leccion.swf; since then a damaged file has taken its name.
    // clang-format off
    QTest::newRow("the checked movie") << "leccion.swf" << 0 << false << "leccion.swf";
    // The first request uses up the kept movie, so the second meets the damaged file now lying
    // under that name.
    QTest::newRow("the checked movie asked for again") << "leccion.swf" << 1 << false << "";
    QTest::newRow("the checked movie once forgotten") << "leccion.swf" << 0 << true << "";
    // Keeping one movie must not make it the answer for other names.
    QTest::newRow("another movie") << "otra.swf" << 0 << false << "otra.swf";
    QTest::newRow("another movie, damaged") << "rota.swf" << 0 << false << "";
    // clang-format on
}

void tst_SchemeRequest::checkedMovieIsServedOnceUncheckedAgain()
{
    QFETCH(QString, asked);
    QFETCH(int, askedBefore);
    QFETCH(bool, forgotten);
    QFETCH(QString, served);
    QTemporaryDir folder;
    // A header of eight bytes whose length field, low byte first, reads 0x7fffffff: the file
    // claims 2147483647 bytes and has 8.
    const QByteArray damaged("FWS\x0a\xff\xff\xff\x7f", 8);
    // The two good movies differ in their frames, so comparing bytes shows which one was served.
    const QMap<QString, QByteArray> movies = {
        {QStringLiteral("leccion.swf"), swf::MovieWriter().showFrame().movie()},
        {QStringLiteral("otra.swf"), swf::MovieWriter(6).showFrame().showFrame().movie()},
        {QStringLiteral("rota.swf"), damaged},
    };
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    for (auto movie = movies.cbegin(); movie != movies.cend(); ++movie)
        QVERIFY(write(movie.key(), movie.value()));

    player::ServedFiles files;
    player::CheckedMovie checked = player::openCheckedMovie(folder.filePath(QStringLiteral("leccion.swf")));
    QCOMPARE(checked.problem, player::MovieProblem::None);
    files.keepCheckedMovie(std::move(checked));
    // The damaged file is written under a second name and then moved into place. Writing straight
    // to leccion.swf would overwrite the very file that was checked, instead of putting another in
    // its place.
    QVERIFY(write(QStringLiteral("nueva.swf"), damaged));
    // QFile::rename refuses to replace an existing file, so the old name must go first.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("leccion.swf"))));
    QVERIFY(
        QFile::rename(folder.filePath(QStringLiteral("nueva.swf")), folder.filePath(QStringLiteral("leccion.swf"))));
    if (forgotten)
        files.forgetCheckedMovie();

    // Resolves the address afresh at each call, after the replacement, as a request arriving later
    // would.
    const auto request = [&] {
        return files.open(player::resolveRequest(player::movieUrl(folder.filePath(asked)), QString(), folder.path()));
    };
    for (int i = 0; i < askedBefore; ++i)
        QVERIFY(request());
    const std::unique_ptr<QIODevice> content = request();
    // For a refused row served is empty, a key the map lacks, so value() gives empty bytes to
    // match the missing device.
    QCOMPARE(content ? content->readAll() : QByteArray(), movies.value(served));
}

// What a movie's loads become in the web engine: its address resolved against the movie's as the
// page resolves it, then asked of the scheme.
void tst_SchemeRequest::movieLoadIsServedOrRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<loadaddresses::Outcome>("outcome");
    for (const loadaddresses::Row &row : loadaddresses::rows())
        QTest::newRow(row.name) << QString::fromUtf8(row.address) << row.outcome;
}

void tst_SchemeRequest::movieLoadIsServedOrRefused()
{
    QFETCH(QString, address);
    QFETCH(loadaddresses::Outcome, outcome);
    QTemporaryDir root;
    const QString course = loadaddresses::makeCourseFolder(root.path());
    QVERIFY(!course.isEmpty());
    const QUrl url = player::movieUrl(course + QStringLiteral("/cargas.swf")).resolved(QUrl(address));
    const ServedFile served = player::resolveRequest(url, {}, course);
    const std::unique_ptr<QIODevice> file = player::openServedFile(served);
    // Of the expected outcomes, Read alone calls for a device; for the others null is the right
    // answer.
    QCOMPARE(bool(file), outcome == loadaddresses::Outcome::Read);
    if (file)
        QCOMPARE(file->readAll(), loadaddresses::contentOf(address));
}

// No test here needs a window, so a QCoreApplication is enough. It is built before the suite and
// outlives it.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    tst_SchemeRequest suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_schemerequest.moc"
