/*
 * Turns a command line into Options or one reason, in Spanish, for refusing it. parseArguments
 * walks the arguments once, setting flags, handing values to takeValue and collecting operands;
 * after the walk it reads the operands as movie, folder and frames. The small readers return an
 * empty optional for bad text, which then appears in the message through quoted. Callers must look
 * at error first, because the options may be only partly filled when it is set.
 */
#include "tools/ruffleframes/options.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace ruffleframescli {

namespace {

using Quality = oracle::RuffleFrames::Quality;

constexpr char usageText[] = "Uso: ruffleframes [--quality low|medium|high] [--size ANCHOxALTO] [--trace] "
                             "PELÍCULA CARPETA FOTOGRAMA...\n";
constexpr char helpTextLines[] =
    "Escribe en CARPETA un N.png por cada FOTOGRAMA N (1 es el primero que se muestra) tal como lo\n"
    "muestra Ruffle al reproducir PELÍCULA desde el principio, sin entradas, fotograma a fotograma.\n"
    "\n"
    "  --quality CALIDAD   calidad del motor: low, medium o high (por omisión high)\n"
    "  --size ANCHOxALTO   tamaño de la imagen; el escenario entero se ajusta en él con bandas\n"
    "                      (por omisión, el tamaño del escenario en píxeles)\n"
    "  --trace             escribe en la salida cada trace() de la película hasta el último\n"
    "                      fotograma pedido, uno por línea\n"
    "\n"
    "Sale con 0 si escribió todas las imágenes, 1 si el motor no puede reproducir la película,\n"
    "2 si la orden está mal o no se puede leer el archivo.\n";

struct QualityWord
{
    const char *word;
    Quality quality;
};

// Words are matched exactly, so "High" is refused.
constexpr std::array qualityWords = {
    QualityWord{"low", Quality::Low},
    QualityWord{"medium", Quality::Medium},
    QualityWord{"high", Quality::High},
};

// An argument as an error message shows it: on the message's one line, control characters escaped.
QString quoted(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            shown += QLatin1String("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return QStringLiteral("«%1»").arg(shown);
}

std::optional<Quality> qualityFrom(const QString &word)
{
    for (const QualityWord &entry : qualityWords)
        if (word == QLatin1String(entry.word))
            return entry.quality;
    return std::nullopt;
}

std::optional<QSize> sizeFrom(const QString &text)
{
    // Five digits at most keep toInt far from overflow. The expression is static, so it is built
    // once and reused.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // The pattern lets zero and large numbers through; "0x10" matches as width 0 and is refused
    // here.
    if (width < 1 || height < 1 || width > largestSide || height > largestSide)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<int> frameFrom(const QString &text)
{
    // Nine digits at most: 999999999 still fits a 32-bit int, so the conversion cannot overflow.
    // Leading zeros are accepted, and 007 is frame 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int frame = text.toInt();
    return frame >= 1 ? std::optional<int>(frame) : std::nullopt;
}

// Sets the value of an option that takes one; the reason in Spanish when it is not valid.
QString takeValue(Options &options, const QString &name, const QString &value)
{
    if (name == QLatin1String("--quality")) {
        const std::optional<Quality> quality = qualityFrom(value);
        if (!quality)
            return QStringLiteral("calidad desconocida %1; use low, medium o high").arg(quoted(value));
        options.quality = *quality;
        return {};
    }
    // No test for --size is needed, since parseArguments lets just the two names through.
    const std::optional<QSize> size = sizeFrom(value);
    if (!size)
        return QStringLiteral("tamaño no válido %1; use ANCHOxALTO, cada lado de 1 a %2")
            .arg(quoted(value))
            .arg(largestSide);
    options.size = *size;
    return {};
}

} // namespace

// Options may stand before, between or after the operands until a -- ends them. The first bad
// option or value stops the walk, so one error is reported at a time.
ParsedArguments parseArguments(const QStringList &arguments)
{
    ParsedArguments parsed;
    Options &options = parsed.options;
    QStringList operands;
    bool optionsEnded = false;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString &argument = arguments.at(at);
        // A lone dash counts as an operand.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            operands << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (argument == QLatin1String("--trace")) {
            options.trace = true;
            continue;
        }
        // Splits at the first equals sign: --size=640x480 gives the name --size and the value
        // 640x480.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (name != QLatin1String("--quality") && name != QLatin1String("--size")) {
            // Shows the argument whole. --trace=1 ends here as well, because the flags above are
            // compared with the full argument.
            parsed.error = QStringLiteral("opción desconocida %1").arg(quoted(argument));
            return parsed;
        }
        QString value;
        if (equals >= 0) {
            // May be empty, as in --quality=, which takeValue then refuses.
            value = argument.mid(equals + 1);
        } else if (at + 1 < arguments.size()) {
            // Advancing the index keeps the value from being read again as an operand. The next
            // argument is taken even if it starts with a dash: --quality --trace is refused as an
            // unknown quality.
            value = arguments.at(++at);
        } else {
            parsed.error = QStringLiteral("falta el valor de %1").arg(name);
            return parsed;
        }
        // An empty reason means success, so the assignment leaves error clear for the next turn.
        if (parsed.error = takeValue(options, name, value); !parsed.error.isEmpty())
            return parsed;
    }
    // Help excuses missing or bad operands, but not a bad option, which has already returned.
    if (options.help)
        return parsed;
    // The least is a movie, a folder and one frame.
    if (operands.size() < 3) {
        parsed.error = QStringLiteral("faltan la película, la carpeta o los fotogramas");
        return parsed;
    }
    options.movie = operands.at(0);
    options.outDir = operands.at(1);
    for (const QString &operand : operands.mid(2)) {
        const std::optional<int> frame = frameFrom(operand);
        if (!frame) {
            parsed.error =
                QStringLiteral("fotograma no válido %1; los fotogramas son números desde 1").arg(quoted(operand));
            return parsed;
        }
        // Keeps the order given and any repeats.
        options.frames << *frame;
    }
    return parsed;
}

QString usageLine() { return QString::fromUtf8(usageText); }

QString helpText() { return QString::fromUtf8(helpTextLines); }

} // namespace ruffleframescli
