#pragma once

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>

namespace oracle {

// What the stepping movie copies from the movie it hosts, so that the stage looks the same.
struct StageInfo
{
    QSizeF size; // pixels
    double frameRate = 0;
    int swfVersion = 0;
    QColor background; // invalid: the movie sets none
};

// A one-frame ActionScript 1 movie with the given stage that loads the movie at movieUrl into
// level 1 and traces marker followed by that level's current frame each time a frame runs.
QByteArray wrapperMovie(const StageInfo &stage, const QString &movieUrl, const QString &marker);

} // namespace oracle
