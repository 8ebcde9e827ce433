#pragma once

#include "player/controldata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the launcher and its engine process say to each other over the process's standard input and
// output: one message a line, a JSON object naming the command under "do" with its arguments beside
// it. The launcher ends the engine process by closing its input.
namespace player::channel {

// From the launcher.
inline constexpr char settingsCommand[] = "settings"; // the stored settings' named values
inline constexpr char movieCommand[] = "movie";       // "path": the movie's full path
inline constexpr char playCommand[] = "play";
inline constexpr char haltCommand[] = "halt";

// From the engine process.
inline constexpr char windowCommand[] = "window"; // "id": the native window the picture is drawn in
inline constexpr char readyCommand[] = "ready";   // the engine has started and waits for the movie
inline constexpr char errorCommand[] = "error";   // "text": why the engine cannot start
inline constexpr char failedCommand[] = "failed"; // the web engine's renderer died during the play

struct Message
{
    QString command;
    QJsonObject arguments;
};

// One line, its newline included.
QByteArray encode(const QString &command, const QJsonObject &arguments = {});
// Nothing for a line that is not a message.
std::optional<Message> decode(const QByteArray &line);

QJsonObject settingsArguments(const PlayerSettings &settings);
PlayerSettings settingsFrom(const QJsonObject &arguments);

} // namespace player::channel
