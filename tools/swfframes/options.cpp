#include "tools/swfframes/options.h"

#include <QRegularExpression>

#include <utility>

namespace swfframes {

namespace {

// Frames are played one by one from the start; beyond this a request is a typo, not a need.
constexpr int maxFrame = 10'000'000;
constexpr int maxSide = 8192;

// clang-format off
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

template <typename Value, std::size_t N>
std::optional<Value> lookUp(const std::pair<const char *, Value> (&names)[N], const QString &name)
{
    for (const auto &[text, value] : names) {
        if (name == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

std::optional<QSize> parseSize(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<int> parseFrame(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,8}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const int frame = text.toInt();
    if (frame < 1 || frame > maxFrame)
        return std::nullopt;
    return frame;
}

} // namespace

ParsedOptions parseOptions(const QStringList &arguments)
{
    ParsedOptions parsed;
    Options &options = parsed.options;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool takesValue = argument == u"--engine" || argument == u"--quality" || argument == u"--size";
        if (takesValue && i + 1 >= arguments.size()) {
            parsed.error = QStringLiteral("%1 needs a value").arg(argument);
            return parsed;
        }
        if (argument == u"--engine") {
            const auto engine = lookUp(engineNames, arguments[++i]);
            if (!engine) {
                parsed.error = QStringLiteral("unknown engine \"%1\"").arg(arguments[i]);
                return parsed;
            }
            options.engine = *engine;
        } else if (argument == u"--quality") {
            const auto quality = lookUp(qualityNames, arguments[++i]);
            if (!quality) {
                parsed.error = QStringLiteral("unknown quality \"%1\"").arg(arguments[i]);
                return parsed;
            }
            options.quality = *quality;
        } else if (argument == u"--size") {
            options.size = parseSize(arguments[++i]);
            if (!options.size) {
                parsed.error = QStringLiteral("size \"%1\" is not WxH with sides 1-%2").arg(arguments[i]).arg(maxSide);
                return parsed;
            }
        } else if (argument == u"--trace") {
            options.trace = true;
        } else if (argument == u"--") {
            positional += arguments.mid(i + 1);
            break;
        } else if (argument.startsWith(u"--")) {
            parsed.error = QStringLiteral("unknown option %1").arg(argument);
            return parsed;
        } else {
            positional << argument;
        }
    }
    if (positional.size() < 3) {
        parsed.error = QString::fromLatin1(usage);
        return parsed;
    }
    options.moviePath = positional[0];
    options.outDir = positional[1];
    for (const QString &text : positional.mid(2)) {
        const auto frame = parseFrame(text);
        if (!frame) {
            parsed.error = QStringLiteral("frame \"%1\" is not a number from 1 to %2").arg(text).arg(maxFrame);
            return parsed;
        }
        options.frames.push_back(*frame);
    }
    return parsed;
}

} // namespace swfframes
