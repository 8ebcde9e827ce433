/*
 * Holds a table of load addresses with their expected outcomes and builds the folder tree that
 * gives those outcomes meaning. The contents list serves twice: makeCourseFolder writes it to disk
 * and contentOf looks up the expected bytes in it, so both sides agree.
 */
#include "tests/support/loadaddresses.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace loadaddresses {

namespace {

using enum Outcome;

// A row about an existing file or link works only if makeCourseFolder creates that entry, so the
// two must change together.
constexpr Row table[] = {
    {"a file beside the movie", "datos.txt", Read},
    {"a file in a sub-folder", "leccion/parte.txt", Read},
    {"a query is dropped", "datos.txt?v=2", Read},
    {"an escaped space", "mis%20datos.txt", Read},
    {"a link that stays inside", "enlace.txt", Read},
    {"a damaged movie is read as it is", "danada.swf", Read},
    {"parent segment", "../secreto.txt", Refused},
    {"parent segment inside", "leccion/../../secreto.txt", Refused},
    {"escaped dots", "%2e%2e/secreto.txt", Refused},
    {"escaped upper-case dots", "%2E%2E/secreto.txt", Refused},
    {"escaped slash", "..%2fsecreto.txt", Refused},
    {"escaped backslash", "..%5csecreto.txt", Refused},
    {"backslash", "leccion\\parte.txt", Refused},
    {"absolute path", "/etc/passwd", Refused},
    {"a drive", "C:/datos.txt", Refused},
    {"file address", "file:///etc/passwd", Refused},
    {"a link that leads out", "fuera.txt", Refused},
    {"a linked folder that leads out", "raiz/secreto.txt", Refused},
    {"a FIFO is never waited on", "tuberia", Refused},
    {"a missing file", "no-existe.txt", Refused},
    {"a folder", "leccion", Refused},
    {"http", "http://example.com/datos.txt", Network},
    {"https", "https://example.com/datos.txt", Network},
};

struct Content
{
    const char *path;
    QByteArray bytes;
};

// Paths are relative to the root, not to the course folder: secreto.txt lies beside curso, where
// the addresses that lead out would arrive.
const Content contents[] = {
    {"curso/datos.txt", "nombre=Ana&nivel=2"},
    {"curso/leccion/parte.txt", "parte=1"},
    {"curso/mis datos.txt", "espacio=si"},
    {"curso/danada.swf", QByteArray("FWS\x08\xff\xff", 6)},
    {"secreto.txt", "clave=1234"},
};

} // namespace

std::span<const Row> rows() { return table; }

QByteArray contentOf(const QString &address)
{
    // Drops the query and decodes only %20, the one escape among the rows that are read:
    // "mis%20datos.txt" becomes "curso/mis datos.txt" and gives "espacio=si".
    const QString path =
        QStringLiteral("curso/") + address.section(u'?', 0, 0).replace(QLatin1String("%20"), QLatin1String(" "));
    for (const Content &content : contents)
        if (path == QLatin1String(content.path))
            return content.bytes;
    // The link has no entry of its own, so its target's bytes are returned.
    if (path == QLatin1String("curso/enlace.txt"))
        return contentOf(QStringLiteral("datos.txt"));
    return {};
}

QString makeCourseFolder(const QString &root)
{
    const QDir dir(root);
    // mkpath creates curso on the way to leccion.
    if (!dir.mkpath(QStringLiteral("curso/leccion")))
        return {};
    for (const Content &content : contents) {
        QFile file(dir.filePath(QLatin1String(content.path)));
        // A short write counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(content.bytes) != content.bytes.size())
            return {};
    }
    // Needs a fresh root, since link does not replace an existing name. raiz points at the root
    // itself, so raiz/secreto.txt reaches the file outside the course folder without any parent
    // segment.
    const bool linked =
        QFile::link(dir.filePath(QStringLiteral("curso/datos.txt")),
                    dir.filePath(QStringLiteral("curso/enlace.txt"))) &&
        QFile::link(dir.filePath(QStringLiteral("secreto.txt")), dir.filePath(QStringLiteral("curso/fuera.txt"))) &&
        QFile::link(dir.path(), dir.filePath(QStringLiteral("curso/raiz")));
    if (!linked || ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("curso/tuberia"))).constData(), 0600) != 0)
        return {};
    return dir.filePath(QStringLiteral("curso"));
}

} // namespace loadaddresses
