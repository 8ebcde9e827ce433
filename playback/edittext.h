#pragma once

#include "playback/textruns.h"
#include "render/colortransform.h"
#include "swf/font.h"

#include <QString>

#include <QTransform>
#include <optional>
#include <vector>

class QPainter;

namespace playback {

// A DefineEditText as the engine draws it, with the name of the font it asks for.
struct EditTextData
{
    swf::DefineEditText field;
    QString initialText; // what the field shows before a script sets its text: HTML as read into runs
    QString fontName;    // a DefineFont2/3's name, or the device font the field names
    bool bold = false;
    bool italic = false;
    // The tag's font is a bold or italic face: text in it is drawn so, whatever its format says.
    bool boldFace = false;
    bool italicFace = false;
    // What scripts set beyond the tag: a tag's border comes with a white background.
    bool background = false;
    quint32 backgroundColor = 0xFFFFFF;
    quint32 borderColor = 0x000000;
    std::optional<QString> restrict;
    bool condenseWhite = false;
    bool mouseWheelEnabled = true;
    QString autoSize = QStringLiteral("none");
    // The parts of a TextFormat the tag has no room for. With the tag's, they make the format for new
    // text; `runs` hold the formats of the text itself.
    bool underline = false;
    bool bullet = false;
    bool kerning = false;
    QString url;
    QString target;
    double letterSpacing = 0;
    qint32 blockIndent = 0;
    std::vector<qint32> tabStops;
    // CSMTextSettings as scripts read them; the desktop fonts draw without them.
    QString antiAliasType = QStringLiteral("normal");
    QString gridFitType = QStringLiteral("pixel");
    double thickness = 0;
    double sharpness = 0;
    // The first line shown, from 1, and how far the text is scrolled left, in pixels.
    int scroll = 1;
    int hscroll = 0;
    std::vector<FormatRun> runs;
};

class FontLibrary;

// Draws a field's text with desktop faces (see deviceFont()), each run in its own format.
// `world` maps the field's twips to the painter's pixels.
void drawEditText(QPainter &painter, const EditTextData &data, const QString &text, const QTransform &world,
                  const render::ColorTransform &colors, const FontLibrary &fonts, int swfVersion);

} // namespace playback
