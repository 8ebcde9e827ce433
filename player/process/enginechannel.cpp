/*
 * Turns commands and their arguments into lines of JSON and back. The sender passes a struct
 * through the matching arguments function and then through encode; the receiver collects bytes,
 * takes the complete lines out with takeMessages, and rebuilds the struct from a message's
 * arguments. Each pair of functions must agree on the key names, since a key that is missing reads
 * as a default value and not as an error.
 */
#include "player/process/enginechannel.h"

#include <QJsonDocument>

namespace player::channel {

namespace {

const QString commandKey = QStringLiteral("do");

} // namespace

QByteArray encode(const QString &command, const QJsonObject &arguments)
{
    QJsonObject message = arguments;
    message.insert(commandKey, command);
    // Compact JSON escapes newlines inside strings, so the only raw newline is the one added here,
    // and it can serve as the end of the message.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Message> decode(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject arguments = document.object();
    // Taking the key out leaves just the arguments. A missing key gives an undefined value, which
    // fails the string test below.
    const QJsonValue command = arguments.take(commandKey);
    if (!command.isString())
        return std::nullopt;
    return Message{command.toString(), arguments};
}

QJsonObject settingsArguments(const PlayerSettings &settings)
{
    return {
        {QStringLiteral("windowMode"), settings.windowMode},
        {QStringLiteral("quality"), settings.quality},
        {QStringLiteral("scale"), settings.scale},
        {QStringLiteral("allowNetworking"), settings.allowNetworking},
        {QStringLiteral("allowFullScreen"), settings.allowFullScreen},
    };
}

// Missing or wrongly typed values become empty strings, or false for allowFullScreen.
PlayerSettings settingsFrom(const QJsonObject &arguments)
{
    return {
        arguments.value(QStringLiteral("windowMode")).toString(),
        arguments.value(QStringLiteral("quality")).toString(),
        arguments.value(QStringLiteral("scale")).toString(),
        arguments.value(QStringLiteral("allowNetworking")).toString(),
        arguments.value(QStringLiteral("allowFullScreen")).toBool(),
    };
}

} // namespace player::channel

namespace player::channel {

QJsonObject failureArguments(const playback::EngineFailure &failure)
{
    // The enums travel as plain numbers, so both processes must be built with the same enum order.
    return {
        {QStringLiteral("kind"), int(failure.kind)},
        {QStringLiteral("detail"), failure.detail},
        {QStringLiteral("frame"), failure.frame},
        {QStringLiteral("script"), int(failure.script)},
    };
}

playback::EngineFailure failureFrom(const QJsonObject &arguments)
{
    playback::EngineFailure failure;
    // Another process's word: a kind this program does not know reads as an unreadable movie.
    const int kind = arguments.value(QStringLiteral("kind")).toInt();
    if (kind >= 0 && kind <= int(playback::EngineFailure::Kind::LacksBuiltin))
        failure.kind = playback::EngineFailure::Kind(kind);
    failure.detail = arguments.value(QStringLiteral("detail")).toString();
    failure.frame = arguments.value(QStringLiteral("frame")).toInt();
    failure.script = avm1::Status(arguments.value(QStringLiteral("script")).toInt());
    return failure;
}

// With "A\nB\nC" pending, the loop decodes A and B and leaves C until its newline arrives in a
// later read. A line that does not decode is removed too, so it cannot hold up those behind it.
QList<Message> takeMessages(QByteArray &pending)
{
    QList<Message> messages;
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        if (std::optional<Message> message = decode(pending.left(end)))
            messages.append(std::move(*message));
        pending.remove(0, end + 1);
    }
    return messages;
}

} // namespace player::channel
