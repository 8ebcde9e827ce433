#pragma once

#include "swf/font.h"

#include <QString>

#include <functional>
#include <vector>

namespace playback {

struct EditTextData;

// A character's format with every TextFormat value set; lengths in pixels, as scripts give them.
struct RunFormat
{
    QString font = QStringLiteral("Times New Roman");
    int size = 12;
    quint32 color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString url;
    QString target;
    // The paragraph's, taken from its first character.
    swf::TextAlign align = swf::TextAlign::Left;
    int leftMargin = 0;
    int rightMargin = 0;
    int indent = 0;
    int leading = 0;
    int blockIndent = 0;
    std::vector<qint32> tabStops;
    bool bullet = false;
    bool kerning = false;
    double letterSpacing = 0;

    bool operator==(const RunFormat &) const = default;
};

struct FormatRun
{
    qsizetype length = 0;
    RunFormat format;
};

// The field's format for new text, and that format set into the field's settings.
RunFormat newTextFormat(const EditTextData &data);
void setNewTextFormat(EditTextData &data, const RunFormat &format);

// The runs that cover a field's text: the ones a script or the HTML set while they still fit the
// text, or else the whole text in the format for new text.
std::vector<FormatRun> runsOf(const EditTextData &data, qsizetype textLength);

// The runs over [begin, end), cut where needed, with the runs around them.
void changeRuns(std::vector<FormatRun> &runs, qsizetype begin, qsizetype end,
                const std::function<void(RunFormat &)> &change);
// Runs next to each other with one format become one.
void joinRuns(std::vector<FormatRun> &runs);

} // namespace playback
