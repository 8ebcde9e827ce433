/*
 * Turns the command line into Options, or into one error text. parseOptions goes through the
 * arguments once and sorts them into switches, options with a value and positional arguments;
 * takeValue checks and stores the values. Only after the loop are the positional arguments read as
 * the movie, the output directory and the frames, so options may stand before, between or after
 * them. The first problem ends the parse, and an empty error means success. Text from the user
 * passes through quoted() before it enters a message.
 */
#include "tools/swfframes/options.h"

#include "tools/swfframes/nametable.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace swfframes {

namespace {

// Frames are played one by one from the start; beyond this a request is a typo, not a need.
constexpr int maxFrame = 10'000'000;

// One string made of adjacent literals, so each line needs its own \n. helpText() reads it as
// Latin-1; keep it to ASCII.
constexpr char helpLines[] =
    "Writes OUTDIR/N.png for each FRAME N (1 is the first frame shown) as the player shows it after\n"
    "playing MOVIE.swf from the start with no input (or the input of --input).\n"
    "\n"
    "  --engine ENGINE   native (ours), ruffle, or auto (default): the engine the player would choose\n"
    "  --quality Q       low, medium or high (default high)\n"
    "  --size WxH        the picture's size, the whole stage fitted into it with bars\n"
    "                    (default: the stage size in pixels)\n"
    "  --input FILE      injects the events of FILE (a JSON list as Ruffle's tests write them) after\n"
    "                    each frame, up to each \"Wait\" after one frame; frames are then played in order\n"
    "  --log-fetch       (ruffle) the trace also lists each file the movie fetches, as Ruffle's tests\n"
    "                    log them\n"
    "  --webgl           (ruffle) pictures from Ruffle's WebGL renderer, as Ruffle's tests draw them,\n"
    "                    where the web engine gives WebGL (default: its canvas renderer, the same on\n"
    "                    every machine)\n"
    "  --player-version N  (ruffle) plays as Flash Player N (default: Ruffle's own)\n"
    "  --file-address    (ruffle) the movie plays at file:///NAME, as in Ruffle's tests: its _url, its\n"
    "                    sandbox and the addresses of the files it loads beside it are those\n"
    "  --trace           prints the movie's trace() calls up to the last frame as Flash's log does:\n"
    "                    each text as it is, then a newline\n"
    "\n"
    "Exit 0: written; 1: the engine refused the movie; 2: a bad command line or an unreadable file.\n";

// clang-format off
constexpr std::pair<const char *, bool Options::*> switchNames[] = {
    {"--trace",        &Options::trace},
    {"--log-fetch",    &Options::logFetch},
    {"--webgl",        &Options::webgl},
    {"--file-address", &Options::fileAddress},
};

// Each name here needs its branch in takeValue, whose last branch takes whatever is left as
// --size.
constexpr std::array<QLatin1StringView, 5> valueNames = {
    QLatin1StringView("--engine"), QLatin1StringView("--quality"), QLatin1StringView("--size"),
    QLatin1StringView("--input"), QLatin1StringView("--player-version"),
};

constexpr std::pair<const char *, Engine> engineNames[] = {
    {"auto",   Engine::Auto},
    {"native", Engine::Native},
    {"ruffle", Engine::Ruffle},
};

constexpr std::pair<const char *, playback::Quality> qualityNames[] = {
    {"low",    playback::Quality::Low},
    {"medium", playback::Quality::Medium},
    {"high",   playback::Quality::High},
};
// clang-format on

std::optional<QSize> parseSize(const QString &text)
{
    // At most five digits a side, so toInt cannot overflow before the range check. "0x600" fits
    // the pattern and is refused by that check.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > largestSide || height > largestSide)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<int> parseFrame(const QString &text)
{
    // Eight digits fit an int, so the comparison with maxFrame is exact. Signs are refused and
    // leading zeros are not: "007" is frame 7.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,8}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const int frame = text.toInt();
    if (frame < 1 || frame > maxFrame)
        return std::nullopt;
    return frame;
}

// Sets an option that takes a value; the reason when the value is not valid.
QString takeValue(Options &options, const QString &name, const QString &value)
{
    if (name == u"--engine") {
        const auto engine = lookUp(engineNames, value);
        if (!engine)
            return QStringLiteral("unknown engine %1").arg(quoted(value));
        options.engine = *engine;
    } else if (name == u"--quality") {
        const auto quality = lookUp(qualityNames, value);
        if (!quality)
            return QStringLiteral("unknown quality %1").arg(quoted(value));
        options.quality = *quality;
    } else if (name == u"--input") {
        // An empty value can come from "--input=" or from an empty argument after --input.
        if (value.isEmpty())
            return QStringLiteral("--input needs a file");
        options.inputPath = value;
    } else if (name == u"--player-version") {
        static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,2}$"));
        // Two digits allow 0 to 99, and the second test removes 0 and 00.
        if (!pattern.match(value).hasMatch() || value.toInt() < 1)
            return QStringLiteral("player version %1 is not a number from 1 to 99").arg(quoted(value));
        options.playerVersion = value.toInt();
    } else {
        // Stored before the check: a bad value leaves size empty, and the returned reason makes
        // parseOptions stop.
        options.size = parseSize(value);
        if (!options.size)
            return QStringLiteral("size %1 is not WxH with sides 1-%2").arg(quoted(value)).arg(largestSide);
    }
    return {};
}

} // namespace

// Writes control characters as escapes, so a message stays on one line whatever the argument
// holds: a newline becomes \n and a tab becomes \x09.
QString quoted(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c == u'\n')
            shown += QLatin1String("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

ParsedOptions parseOptions(const QStringList &arguments)
{
    ParsedOptions parsed;
    Options &options = parsed.options;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" is positional, and so is everything after "--", which allows a movie whose
        // name starts with a dash.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            positional << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            // Parsing goes on, so an unknown option after --help is still reported as an error.
            options.help = true;
        } else if (const auto flag = lookUp(switchNames, argument)) {
            // The table holds pointers to members: the inner * takes the pointer out of the
            // optional, and .* applies it to options. Switches match only as a whole, so
            // "--trace=1" ends up as an unknown option.
            options.*(*flag) = true;
        } else {
            // Only the first equals sign splits: "--input=a=b.json" gives the name --input and the
            // value a=b.json.
            const qsizetype equals = argument.indexOf(u'=');
            const QString name = equals < 0 ? argument : argument.left(equals);
            if (std::find(valueNames.cbegin(), valueNames.cend(), name) == valueNames.cend()) {
                parsed.error = QStringLiteral("unknown option %1").arg(quoted(argument));
                return parsed;
            }
            // Without this check, the step to the next argument below would read past the end of
            // the list.
            if (equals < 0 && i + 1 >= arguments.size()) {
                parsed.error = QStringLiteral("%1 needs a value").arg(name);
                return parsed;
            }
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash, and ++i keeps the loop from reading it again.
            const QString value = equals < 0 ? arguments[++i] : argument.mid(equals + 1);
            // Success leaves the error empty. An option given twice keeps its last value.
            if (parsed.error = takeValue(options, name, value); !parsed.error.isEmpty())
                return parsed;
        }
    }
    // Must come before the count below, so that --help works without a movie, a directory or
    // frames.
    if (options.help)
        return parsed;
    // The least is a movie, an output directory and one frame.
    if (positional.size() < 3) {
        parsed.error = QString::fromLatin1(usage);
        return parsed;
    }
    options.moviePath = positional[0];
    options.outDir = positional[1];
    // Frames keep the order and the repeats of the command line. A bad one leaves the earlier ones
    // in options, so the error has to be checked first.
    for (const QString &text : positional.mid(2)) {
        const auto frame = parseFrame(text);
        if (!frame) {
            parsed.error = QStringLiteral("frame %1 is not a number from 1 to %2").arg(quoted(text)).arg(maxFrame);
            return parsed;
        }
        options.frames.push_back(*frame);
    }
    return parsed;
}

QString helpText() { return QString::fromLatin1(helpLines); }

} // namespace swfframes
