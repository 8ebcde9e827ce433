#pragma once

#include "playback/enginefailure.h"
#include "player/controldata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the launcher and its engine processes (Ruffle's and ours) say to each other over the process's
// standard input and output: one message a line, a JSON object naming the command under "do" with
// its arguments beside it. The launcher ends an engine process by closing its input.
namespace player::channel {

// From the launcher, to both.
inline constexpr char settingsCommand[] = "settings"; // the stored settings' named values
inline constexpr char playCommand[] = "play";
inline constexpr char haltCommand[] = "halt";
// From the launcher, to Ruffle's.
inline constexpr char movieCommand[] = "movie"; // "path": the movie's full path
// From the launcher, to ours.
inline constexpr char areaCommand[] = "area";   // "width", "height" in points, "ratio" pixels a point
inline constexpr char mouseCommand[] = "mouse"; // "event": move, press, release or leave; "x", "y"
inline constexpr char keyCommand[] = "key";     // "event": press or release; "key" (Qt's code), "text"
inline constexpr char viewerCommand[] =
    "viewer";                                   // "command": plays ("value"), rewind, forward, back, quality ("value")
inline constexpr char shownCommand[] = "shown"; // "buffer": the picture now shown; the other may be drawn

// From Ruffle's.
inline constexpr char windowCommand[] = "window"; // "id": the native window the picture is drawn in
inline constexpr char readyCommand[] = "ready";   // the engine has started and waits for the movie
inline constexpr char errorCommand[] = "error";   // "text": why the engine cannot start
inline constexpr char failedCommand[] = "failed"; // the web engine's renderer died during the play
// From ours.
inline constexpr char loadedCommand[] = "loaded";   // the movie is checked and loaded: it plays
inline constexpr char refusedCommand[] = "refused"; // the failure's fields: our engine does not play it
inline constexpr char buffersCommand[] = "buffers"; // "generation", "width", "height", "ratio": the
                                                    // pictures' memory, sent just before on the socket
inline constexpr char frameCommand[] = "frame";     // "generation", "buffer", "plays", "quality": a picture
inline constexpr char cursorCommand[] = "cursor";   // "shape": Qt's cursor shape over the picture
inline constexpr char urlCommand[] = "url";         // "address": a web address the movie opens
inline constexpr char failureCommand[] = "failure"; // the failure's fields: the movie stopped
inline constexpr char beatCommand[] = "beat";       // the process is alive and its loop turns

// Our engine process's end of the socket its pictures' memory is handed over.
inline constexpr int pictureSocket = 3;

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

QJsonObject failureArguments(const playback::EngineFailure &failure);
playback::EngineFailure failureFrom(const QJsonObject &arguments);

// The lines complete in `pending` (taken from it), as messages.
QList<Message> takeMessages(QByteArray &pending);

} // namespace player::channel
