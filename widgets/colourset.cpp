/*
 * Holds the colour tables for four looks and the arithmetic that splits a gradient into flat
 * bands. A style name goes through schemeForColourName to a Scheme, and colourSet uses that as an
 * index into the table. Within each set some colours belong together: the footer repeats the main
 * panel's gradient, the tab strip starts at the panel's end colour, the selected tab's upper half
 * ends where its lower half starts, and the caption's rule has the text's first colour. Change
 * such partners together.
 */
#include "widgets/colourset.h"

#include <algorithm>
#include <iterator>

namespace colours {
namespace {

// The blue set is the one the window was designed in; olive, silver and plain follow the
// same pattern in the hues of their desktop styles. Hover colours of the tabs and the
// expander are shared by all sets, as on the desktops they imitate.
constexpr Gradient hoverUpper{0xFFF4CC, 0xFFF4CC};
// Starts at the flat colour of hoverUpper, so the two halves of a hovered tab meet without a step.
constexpr Gradient hoverLower{0xFFF4CC, 0xFFD091};
constexpr Gradient expanderHover{0xFFF0DD, 0xFFD9AA};
// The alpha byte is zero here and in the sets; QColor's QRgb constructor ignores it and makes the
// colour opaque, whereas QColor::fromRgba would make it transparent.
constexpr QRgb black = 0x000000;
constexpr QRgb hoverBorder = 0xF9CC60;

// In the order of Scheme.
constexpr ColourSet sets[] = {
    {// blue
     .mainPanel = {0xDAEAFD, 0x88AEE4},
     .footer = {0xDAEAFD, 0x88AEE4},
     .pager = {.tabStrip = {0x88AEE4, 0xC4DAFA},
               .pageLeftHalf = {0xDAEAFD, 0xC4DAFA},
               .pageBorder = 0x8DB2E3,
               .selectedTabUpper = {0xC4DCFC, 0xE9F1FA},
               .selectedTabLower = {0xE9F1FA, 0xE0EAF6},
               .selectedTabBorder = black,
               .selectedTabHoverBorder = hoverBorder,
               .hoverTabUpper = hoverUpper,
               .hoverTabLower = hoverLower,
               .tabCaption = black},
     .caption = {.text = {0x1C72B0, 0x1A669F}, .rule = 0x1C72B0},
     .expander = {.normal = {0xF6F9FD, 0xE9F1FA},
                  .hover = expanderHover,
                  .down = {0xE9EFF8, 0xC7D8ED},
                  .border = black,
                  .chevron = black}},
    {// olive
     .mainPanel = {0xF3F6E4, 0xB5C49B},
     .footer = {0xF3F6E4, 0xB5C49B},
     .pager = {.tabStrip = {0xB5C49B, 0xDEE6C4},
               .pageLeftHalf = {0xF3F6E4, 0xDEE6C4},
               .pageBorder = 0xA4B58A,
               .selectedTabUpper = {0xDDE6C2, 0xF4F7E8},
               .selectedTabLower = {0xF4F7E8, 0xE9EFD6},
               .selectedTabBorder = black,
               .selectedTabHoverBorder = hoverBorder,
               .hoverTabUpper = hoverUpper,
               .hoverTabLower = hoverLower,
               .tabCaption = black},
     .caption = {.text = {0x5A6B30, 0x4E5D28}, .rule = 0x5A6B30},
     .expander = {.normal = {0xFAFBF3, 0xEEF2DF},
                  .hover = expanderHover,
                  .down = {0xEEF2DF, 0xD2DDB4},
                  .border = black,
                  .chevron = black}},
    {// silver
     .mainPanel = {0xF3F3F7, 0xA6A5BE},
     .footer = {0xF3F3F7, 0xA6A5BE},
     .pager = {.tabStrip = {0xA6A5BE, 0xDCDCE6},
               .pageLeftHalf = {0xF3F3F7, 0xDCDCE6},
               .pageBorder = 0x9C9BB3,
               .selectedTabUpper = {0xD9D9E4, 0xF4F4F8},
               .selectedTabLower = {0xF4F4F8, 0xE8E8EF},
               .selectedTabBorder = black,
               .selectedTabHoverBorder = hoverBorder,
               .hoverTabUpper = hoverUpper,
               .hoverTabLower = hoverLower,
               .tabCaption = black},
     .caption = {.text = {0x4F4D70, 0x45436A}, .rule = 0x4F4D70},
     .expander = {.normal = {0xFAFAFC, 0xECECF2},
                  .hover = expanderHover,
                  .down = {0xECECF2, 0xC8C8D8},
                  .border = black,
                  .chevron = black}},
    {// plain
     .mainPanel = {0xF7F7F7, 0xD4D0C8},
     .footer = {0xF7F7F7, 0xD4D0C8},
     .pager = {.tabStrip = {0xD4D0C8, 0xECE9D8},
               .pageLeftHalf = {0xFFFFFF, 0xF1F0EB},
               .pageBorder = 0xACA899,
               .selectedTabUpper = {0xFFFFFF, 0xF3F3EF},
               .selectedTabLower = {0xF3F3EF, 0xECEBE6},
               .selectedTabBorder = black,
               .selectedTabHoverBorder = hoverBorder,
               .hoverTabUpper = hoverUpper,
               .hoverTabLower = hoverLower,
               .tabCaption = black},
     .caption = {.text = {0x000080, 0x00006A}, .rule = 0x000080},
     .expander = {.normal = {0xFFFFFF, 0xECE9D8},
                  .hover = expanderHover,
                  .down = {0xECE9D8, 0xD4D0C8},
                  .border = black,
                  .chevron = black}},
};

struct SchemeName
{
    const char *name;
    Scheme scheme;
};

// Plain has no entry, being the answer for names not found here.
constexpr SchemeName schemeNames[] = {
    {"NormalColor", Scheme::Blue},
    {"HomeStead", Scheme::Olive},
    {"Metallic", Scheme::Silver},
};

// Works on one 0-255 component. The product is taken in double, so the division by `bands` keeps
// its fraction until qRound: from 218 to 136, band 10 of 32 is 218 - 25.625, which gives 192.
int channel(int from, int to, int band, int bands) { return from + qRound(double(to - from) * band / bands); }

} // namespace

// The enumerators are the indices: Scheme and the table must keep the same order and length, as
// nothing checks the cast. The reference is to static data and stays valid.
const ColourSet &colourSet(Scheme scheme) { return sets[static_cast<int>(scheme)]; }

Scheme schemeForColourName(QStringView colourSchemeName)
{
    // The comparison is exact and case-sensitive: "normalcolor" ends up plain.
    const auto found = std::ranges::find_if(
        schemeNames, [colourSchemeName](const SchemeName &s) { return colourSchemeName == QLatin1String(s.name); });
    return found == std::end(schemeNames) ? Scheme::Plain : found->scheme;
}

QStringView desktopColourScheme()
{
    // The desktops this program runs on have no visual styles to ask; the blue set is the look
    // the window was drawn for, so they all get the name that stands for it.
    return u"NormalColor";
}

QColor band(Gradient gradient, int band, int bands)
{
    const QColor from(gradient.from);
    const QColor to(gradient.to);
    // Band 0 is exactly `from`, but the last band is one step short of the full way to `to`: with
    // red going from 218 to 136 in 32 bands, band 31 gives 139. `bands` must be above zero.
    return QColor(channel(from.red(), to.red(), band, bands), channel(from.green(), to.green(), band, bands),
                  channel(from.blue(), to.blue(), band, bands));
}

} // namespace colours
