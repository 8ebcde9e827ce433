#pragma once

#include <QColor>
#include <QStringView>

// The colour sets that the window's panels, pager and captions are painted in: one per desktop
// visual style, blue first. Every colour the components paint comes from here.
namespace colours {

struct Gradient
{
    QRgb from;
    QRgb to;
};

struct PagerColours
{
    Gradient tabStrip;     // left edge to right edge of the pager
    Gradient pageLeftHalf; // page's left edge to its middle; the right half is flat `to`
    QRgb pageBorder;
    Gradient selectedTabUpper;
    Gradient selectedTabLower;
    QRgb selectedTabBorder;
    QRgb selectedTabHoverBorder;
    Gradient hoverTabUpper;
    Gradient hoverTabLower;
    QRgb tabCaption;
};

struct CaptionColours
{
    Gradient text; // top to bottom through each glyph
    QRgb rule;
};

struct ExpanderColours
{
    Gradient normal;
    Gradient hover;
    Gradient down;
    QRgb border;
    QRgb chevron;
};

struct ColourSet
{
    Gradient mainPanel; // top to bottom over the panel's whole height
    Gradient footer;    // the footer's own gradient; the window flattens it at start
    PagerColours pager;
    CaptionColours caption;
    ExpanderColours expander;
};

enum class Scheme { Blue, Olive, Silver, Plain };

const ColourSet &colourSet(Scheme scheme);

// The set that a visual style's colour-scheme name stands for: "NormalColor" blue, "HomeStead"
// olive, "Metallic" silver, anything else (no style at all included) plain.
Scheme schemeForColourName(QStringView colourSchemeName);

// The colour-scheme name of the desktop's active visual style.
QStringView desktopColourScheme();

// Band `band` of `bands` equal bands running from `gradient.from` towards `gradient.to`.
QColor band(Gradient gradient, int band, int bands);

} // namespace colours
