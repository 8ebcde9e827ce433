/*
 * Writes a command with its arguments as one line of JSON, reads such a line back, and converts
 * the player settings to and from the arguments object. Splitting the input into lines is left to
 * the caller, as decode takes a single line.
 */
#include "player/ruffle/enginechannel.h"

#include <QJsonDocument>

namespace player::channel {

namespace {

const QString commandKey = QStringLiteral("do");

} // namespace

QByteArray encode(const QString &command, const QJsonObject &arguments)
{
    QJsonObject message = arguments;
    // Inserted last, the command replaces any argument that uses the same key.
    message.insert(commandKey, command);
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Message> decode(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject arguments = document.object();
    const QJsonValue command = arguments.take(commandKey);
    // Valid JSON is not enough: an object whose command is absent or not a string is no message
    // either.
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

// The keys must match those settingsArguments writes; one that is absent yields an empty string or
// false.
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
