/*
 * Checks which files of the course catalogue are in a folder and which engine plays each video,
 * then prints the result as a summary or as tab-separated lines. run drives it all: parseArguments
 * reads the command line, survey makes one Entry per link, and writeSummary or writeTsv prints the
 * list. Entries keep the catalogue's order, which the summary relies on for its headings. They
 * point to the catalogue's links, so those must outlive them. The exit code tells whether anything
 * is missing, whichever form is printed.
 */
#include "tools/contenido/contenido.h"

#include "menu/coursefolder.h"
#include "playback/moviefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace contenido {
namespace {

using catalogue::Kind;
using catalogue::Link;

// Printed both at the head of the help and below every usage error.
constexpr char usageLine[] = "Uso: zafrel-contenido [--tsv] [CARPETA]\n";

// Describes the fields of writeTsv in order, with their words, and the exit codes of run, so it
// has to change along with them.
constexpr char helpText[] =
    "\n"
    "Muestra cada vínculo del catálogo del curso, en el orden de la pantalla, y si su archivo\n"
    "está en la CARPETA (si no se indica, la carpeta de este programa). Una carpeta con el nombre\n"
    "de un archivo cuenta como archivo que falta, igual que en el programa del curso. Bajo cada\n"
    "video que reproduce el motor web indica por qué no lo reproduce el motor propio.\n"
    "\n"
    "Opciones:\n"
    "  --tsv       una línea por vínculo con los campos separados por tabuladores: nombre del\n"
    "              control, tipo (video, documento, pagina), archivo o dirección, ancho, alto\n"
    "              (0 si no es un video), título, estado (presente, falta, o - para la página\n"
    "              de inicio) y motor que reproduce el video (nativo: el del programa; ruffle:\n"
    "              el motor web; - si no es un video presente)\n"
    "  -h, --help  muestra esta ayuda\n"
    "\n"
    "Código de salida: 0 si no falta nada, 1 si falta algún archivo, 2 si la orden no es válida.\n";

// Pairs a kind with its word in the tab-separated output.
struct KindWords
{
    Kind kind;
    const char *tsv;
};
constexpr KindWords kindWords[] = {
    {Kind::Video, "video"},
    {Kind::Document, "documento"},
    {Kind::HomePage, "pagina"},
};

// These words appear in both outputs, unlike those for kinds.
struct StateWords
{
    State state;
    const char *word;
};
constexpr StateWords stateWords[] = {
    {State::Present, "presente"},
    {State::Missing, "falta"},
    {State::NoFile, "-"},
};

// An engine has two names: a short one for the tab-separated output and a readable one for the
// summary.
struct EngineWords
{
    Engine engine;
    const char *tsv;
    const char *summary;
};
constexpr EngineWords engineWords[] = {
    {Engine::Native, "nativo", "motor propio"},
    {Engine::Ruffle, "ruffle", "motor web"},
    {Engine::None, "-", ""},
};

// Every Engine value needs a row in the table: running past the loop reaches Q_UNREACHABLE, which
// is undefined behaviour. The same goes for kindWord and stateWord.
const EngineWords &engineRow(Engine engine)
{
    for (const auto &row : engineWords)
        if (row.engine == engine)
            return row;
    Q_UNREACHABLE();
}

QString kindWord(Kind kind)
{
    for (const auto &row : kindWords)
        if (row.kind == kind)
            return QString::fromUtf8(row.tsv);
    Q_UNREACHABLE();
}

QString stateWord(State state)
{
    for (const auto &row : stateWords)
        if (row.state == state)
            return QString::fromUtf8(row.word);
    Q_UNREACHABLE();
}

// The file name, or the address for the home page.
QString target(const Link &link)
{
    return link.kind == Kind::HomePage ? catalogue::homePageAddress() : catalogue::fileName(link);
}

QString quoted(const QString &text) { return QStringLiteral("«%1»").arg(text); }

// A folder whose name is not text: the end of the reason, wherever the folder was named.
constexpr char notTextReason[] = "tiene caracteres que no son texto válido (UTF-8); cambie su nombre";

QString usageError(const QString &reason)
{
    // Three lines in all: the reason, the usage and the pointer to the help.
    return QStringLiteral("zafrel-contenido: ") + reason + QLatin1Char('\n') + QString::fromUtf8(usageLine) +
           QStringLiteral("Pruebe «zafrel-contenido --help» para más información.\n");
}

// Where a run of links stands on the screen, used as a heading of the summary.
QString placeHeading(const Link &link)
{
    // The header and the footer are dealt with first, so that only the remaining places are used
    // as an index into pages().
    if (link.page == catalogue::HeaderPlace)
        return QStringLiteral("Encabezado");
    if (link.page == catalogue::FooterPlace)
        return QStringLiteral("Pie de la ventana");
    return QString::fromUtf8(catalogue::pages()[link.page].titleText);
}

void writeSummaryLine(QTextStream &out, const Entry &entry, const QString &indent)
{
    const Link &link = *entry.link;
    // The longest word, presente, has 8 letters, so 9 leaves one space before the next column.
    const QString state = stateWord(entry.state).leftJustified(9);
    // Likewise 12 letters of motor propio and a space. A link without an engine gets 13 spaces,
    // which keeps the captions aligned.
    const QString engine = QString::fromUtf8(engineRow(entry.engine).summary).leftJustified(13);
    if (link.kind == Kind::HomePage)
        out << indent << state << engine << catalogue::homePageAddress()
            << "  (página de inicio, se abre en el navegador)\n";
    else
        out << indent << state << engine << catalogue::caption(link) << "  (" << quoted(catalogue::fileName(link))
            << ")\n";
    // Under the caption, why our engine leaves the movie to the web engine.
    if (entry.failure)
        out << indent << QString(state.size() + engine.size(), u' ')
            << "motivo: " << playback::failureText(*entry.failure) << "\n";
}

// The distinct files that are missing, in screen order, each with whether a folder stands in its place.
QList<const Entry *> missingFiles(const QList<Entry> &entries)
{
    // The pointers lead into the caller's list and hold only while that list lives unchanged.
    QList<const Entry *> missing;
    QSet<QString> seen;
    for (const auto &entry : entries) {
        if (entry.state != State::Missing)
            continue;
        const QString name = catalogue::fileName(*entry.link);
        // Several links may share a file. The first one stands for it, so two links to the same
        // missing file give one line.
        if (!seen.contains(name)) {
            seen.insert(name);
            missing << &entry;
        }
    }
    return missing;
}

} // namespace

ParsedArguments parseArguments(const QList<QByteArray> &arguments)
{
    ParsedArguments parsed;
    QStringList folders;
    bool foldersAreText = true;
    bool optionsEnded = false;
    for (const QByteArray &bytes : arguments) {
        // Decoded for comparing and showing; the original bytes are still needed for the check
        // below.
        const QString argument = QFile::decodeName(bytes);
        // A lone - counts as a folder, and so does everything after --, even --tsv.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            folders << argument;
            // Bytes that are not valid text do not survive decoding and encoding again, so a
            // difference means the name cannot be used faithfully.
            foldersAreText = foldersAreText && QFile::encodeName(argument) == bytes;
        } else if (argument == QLatin1String("--"))
            optionsEnded = true;
        else if (argument == QLatin1String("--tsv"))
            parsed.options.tsv = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            parsed.options.help = true;
        else {
            // Reading stops at the first unknown option. Since run looks at the error before the
            // help, --help earlier on the line has no effect then.
            parsed.error = QStringLiteral("opción desconocida %1").arg(quoted(argument));
            return parsed;
        }
    }
    // Checked before the text test, so that foldersAreText speaks of a single folder in the
    // branches below.
    if (folders.size() > 1) {
        for (QString &folder : folders)
            folder = quoted(folder);
        // Naming all the folders helps to spot a path with spaces that was split for lack of
        // quotes.
        parsed.error = QStringLiteral("se indicó más de una carpeta (%1); indique solo una")
                           .arg(folders.join(QLatin1String(", ")));
    } else if (folders.size() == 1 && !foldersAreText) {
        parsed.error = QStringLiteral("el nombre de la carpeta %1 ").arg(quoted(folders.first())) +
                       QString::fromUtf8(notTextReason);
    } else if (folders.size() == 1)
        parsed.options.folder = folders.first();
    return parsed;
}

// Returns one entry per link, in catalogue order, including repeated files and the home page.
QList<Entry> survey(const QString &folder)
{
    QList<Entry> entries;
    for (const Link &link : catalogue::links()) {
        if (link.kind == Kind::HomePage) {
            // The home page is an address, so there is no file to look for and it can never count
            // as missing.
            entries.append({&link, State::NoFile, false, Engine::None, std::nullopt});
            continue;
        }
        const QString path = coursefolder::joinPath(folder, catalogue::fileName(link));
        const bool present = coursefolder::fileExists(path);
        Engine engine = Engine::None;
        std::optional<playback::EngineFailure> failure;
        // Only a video that is there gets loaded. Missing videos and documents keep Engine::None
        // and no reason.
        if (present && link.kind == Kind::Video) {
            playback::LoadResult loaded = playback::loadMovieFile(path);
            // Loading decides the engine: a movie in the result means our own engine can play it,
            // otherwise it goes to the web engine and the reason is passed on.
            engine = loaded.movie ? Engine::Native : Engine::Ruffle;
            failure = std::move(loaded.failure);
        }
        // The folder test matters only for a missing file; it lets the summary explain why a name
        // that is visibly there does not count.
        entries.append({&link, present ? State::Present : State::Missing, !present && QFileInfo(path).isDir(), engine,
                        std::move(failure)});
    }
    return entries;
}

// Writes eight fields per link and no heading line. Repeated files are kept, so there are as many
// lines as links.
void writeTsv(QTextStream &out, const QList<Entry> &entries)
{
    for (const auto &entry : entries) {
        const Link &link = *entry.link;
        out << link.name << '\t' << kindWord(link.kind) << '\t' << target(link) << '\t' << link.width << '\t'
            << link.height << '\t' << catalogue::caption(link) << '\t' << stateWord(entry.state) << '\t'
            << engineRow(entry.engine).tsv << '\n';
    }
}

void writeSummary(QTextStream &out, const QString &folder, const QList<Entry> &entries)
{
    out << "Contenido del curso en la carpeta: " << folder << "\n";

    // The last heading and section printed. Each is written only when it changes, so links of one
    // place must be next to each other or the heading appears again.
    QString heading;
    int section = catalogue::NoSection;
    int videos = 0, documents = 0;
    for (const auto &entry : entries) {
        const Link &link = *entry.link;
        if (placeHeading(link) != heading) {
            heading = placeHeading(link);
            // Forgetting the section makes its caption appear again under the new heading, even if
            // the section is the same.
            section = catalogue::NoSection;
            out << "\n" << heading << "\n";
        }
        // Under one heading, links without a section have to come before those with one, because
        // any change of section is looked up in sections().
        if (link.section != section) {
            section = link.section;
            out << "  " << QString::fromUtf8(catalogue::sections()[section].caption) << "\n";
        }
        // Links inside a section go two spaces deeper than its caption.
        writeSummaryLine(out, entry, section == catalogue::NoSection ? QStringLiteral("  ") : QStringLiteral("    "));
        videos += link.kind == Kind::Video;
        documents += link.kind == Kind::Document;
    }

    // Counts file names, not links; the home page has none and is left out.
    QSet<QString> files;
    for (const auto &entry : entries)
        if (entry.state != State::NoFile)
            files.insert(catalogue::fileName(*entry.link));
    const QList<const Entry *> missing = missingFiles(entries);
    // Both sides count distinct names, and the missing ones are among all of them. Ten links to 8
    // files, 2 of them missing, leave 6 present.
    const qsizetype present = files.size() - missing.size();

    // The total includes the home page, which is in neither the videos nor the documents.
    out << "\n"
        << entries.size() << " vínculos: " << videos << " videos, " << documents
        << " documentos y la página de inicio.\n"
        << files.size() << " archivos distintos: " << present << (present == 1 ? " presente, " : " presentes, ")
        << missing.size() << (missing.size() == 1 ? " falta.\n" : " faltan.\n");
    if (missing.isEmpty()) {
        out << "No falta ningún archivo.\n";
        return;
    }
    out << (missing.size() == 1 ? "Falta este archivo:\n" : "Faltan estos archivos:\n");
    for (const Entry *entry : missing) {
        out << "  " << quoted(catalogue::fileName(*entry->link));
        if (entry->folderInstead)
            out << " (hay una carpeta con ese nombre)";
        out << "\n";
    }
}

// Reports go to out and refusals to err, so redirected output holds no error text.
int run(const QList<QByteArray> &arguments, const QString &defaultFolder, QTextStream &out, QTextStream &err)
{
    const ParsedArguments parsed = parseArguments(arguments);
    // Comes before the help: a wrong command line is refused even when it asks for help.
    if (!parsed.error.isEmpty()) {
        err << usageError(parsed.error);
        return BadUsage;
    }
    if (parsed.options.help) {
        out << QString::fromUtf8(usageLine) << QString::fromUtf8(helpText);
        return NothingMissing;
    }

    // An empty default means that this program's own folder has no usable name. That matters only
    // if the user gave no folder, so it is not an error earlier.
    if (!parsed.options.folder && defaultFolder.isEmpty()) {
        err << usageError(QStringLiteral("el nombre de la carpeta de este programa, %1, ")
                              .arg(quoted(coursefolder::programFolderForDisplay())) +
                          QString::fromUtf8(notTextReason) + QStringLiteral(" o indique la CARPETA"));
        return BadUsage;
    }
    const QString folder = parsed.options.folder.value_or(defaultFolder);
    const QFileInfo info(folder);
    // Without this check and the next, a mistyped folder would be reported as a course with all
    // its files missing. They are separate so that each case gets its own message.
    if (!info.exists()) {
        err << usageError(QStringLiteral("la carpeta %1 no existe").arg(quoted(folder)));
        return BadUsage;
    }
    if (!info.isDir()) {
        err << usageError(QStringLiteral("%1 no es una carpeta").arg(quoted(folder)));
        return BadUsage;
    }

    const QList<Entry> entries = survey(folder);
    if (parsed.options.tsv)
        writeTsv(out, entries);
    else
        writeSummary(out, folder, entries);
    // Taken from the entries rather than the printed text, so both outputs give the same exit
    // code. A folder in place of a file counts as missing here too.
    const bool anyMissing =
        std::any_of(entries.cbegin(), entries.cend(), [](const Entry &e) { return e.state == State::Missing; });
    return anyMissing ? SomethingMissing : NothingMissing;
}

} // namespace contenido
