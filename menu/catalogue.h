#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <span>

// The fixed course catalogue: six pages, the eleven sections of the complete course and the
// 106 links in screen order. Everything the menu shows and every file a click opens comes from
// these tables; texts are UTF-8 literals converted where they are used.
namespace catalogue {

enum class Kind { Video, Document, HomePage };

// The sizes of the tables, checked against them when they are compiled: the window holds a
// control for each page, each section and each place of the header and the footer.
inline constexpr std::size_t pageCount = 6;
inline constexpr std::size_t sectionCount = 11;
inline constexpr std::size_t headerSlotCount = 2;
inline constexpr std::size_t footerSlotCount = 3;

// Where a link stands when it is not on one of the six pages.
inline constexpr int HeaderPlace = -1;
inline constexpr int FooterPlace = -2;
inline constexpr int NoSection = -1;
inline constexpr int NoSlot = -1;

enum class Holder { Page, ScrollBox, Sections };

struct Page
{
    const char *name; // pgDemo …
    const char *tabCaption;
    const char *bandName; // pnl_Demo …
    const char *titleText;
    Holder holder;
    const char *scrollBoxName; // nullptr when the links stand on the page itself
    bool bandRule;             // the rule under the title text; pnl_Completo has none
};

struct Section
{
    const char *name;
    const char *caption;
    int definedHeight;
    int expandedHeight;
};

struct Link
{
    const char *name;
    Kind kind;
    int page;             // 0 to 5, HeaderPlace or FooterPlace
    int section;          // index into sections(), or NoSection
    const char *caption;  // nullptr for the home page, whose caption is its address
    const char *fileName; // nullptr for the home page
    int width;            // outer size of the player window; 0 when not a video
    int height;
    const char *hint;  // nullptr except on the eight demonstration links
    int slot = NoSlot; // which place of the header or the footer the link takes; NoSlot on a page
};

std::span<const Page, pageCount> pages();
std::span<const Section, sectionCount> sections();
std::span<const Link> links();

// The maker's home page, caption and target of lb_HomePage; set at build time.
QString homePageAddress();

QString caption(const Link &link);
QString fileName(const Link &link);
QString hint(const Link &link);
// The icon in front of a link: "im_" followed by the part of the link's name after "lb_".
QString iconName(const Link &link);

const Link *findLink(QStringView name);

} // namespace catalogue
