/*
 * Turns the catalogue's links into sample items, draws the cards and PDF pages for them, and
 * patches encoded movies so that they stop at their end. The items from movies() and documents()
 * feed the rest: a movie's frameSize sets the layout of its card and progress track, while a
 * document's caption and file name fill its page. Colours, fonts and distances come from the
 * constant tables. No state is kept between calls; stoppingAtTheEnd() reports failure by an empty
 * array and writeDocument() by false.
 */
#include "tools/sample-content/samplecontent.h"

#include "menu/catalogue.h"
#include "swf/actionwriter.h"
#include "swf/movie.h"
#include "swf/moviewriter.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace samplecontent {
namespace {

using catalogue::Kind;

// The player window's client area: its outer height less the title bar and the frame. All
// windows are about 768 pixels wide inside; the player scales the odd pixel away.
constexpr int movieWidth = 768;
constexpr int windowChrome = 32;

struct Colours
{
    QRgb backgroundTop;
    QRgb backgroundBottom;
    QRgb heading;
    QRgb rule;
    QRgb caption;
    QRgb note;
    QRgb track;
    QRgb bar;
    QRgb documentTitle;
    QRgb documentText;
};
// Values match the members by position and all share one type, so a reordered member would swap
// colours without a compile error. They carry no alpha byte; QColor::fromRgb ignores it and makes
// them opaque.
constexpr Colours colours = {0x17325f, 0x3d6fb8, 0xbcd3f5, 0x7fa3d9, 0xffffff,
                             0xdfe9f8, 0x203b66, 0xf2a93b, 0x1d3b6e, 0x202020};

struct FontRole
{
    int size; // pixels on a card, points in a document
    bool bold;
    bool italic;
};
struct Fonts
{
    FontRole heading;
    FontRole place;
    FontRole caption;
    FontRole note;
    FontRole fileName;
    FontRole documentTitle;
    FontRole documentText;
};
constexpr Fonts fonts = {{18, false, false}, {22, true, false}, {40, true, false}, {20, false, true},
                         {16, false, false}, {22, true, false}, {12, false, false}};

struct Geometry
{
    int margin;
    int headingTop;
    int placeTop;
    int ruleTop;
    int captionTop;
    int noteFromBottom;
    int fileNameFromBottom;
    int trackFromBottom;
    int trackHeight;
    int smallestCaption; // pixels: long captions shrink down to this
};
// Rows hang from the upper or the lower edge, so only the caption box stretches with the height.
// Rows must not meet: the heading's is 18 * 3 / 2 = 27 high and ends at 49, just above placeTop.
constexpr Geometry geometry = {40, 22, 50, 92, 112, 140, 108, 64, 14, 24};

constexpr int documentMarginMm = 25;

QFont font(const FontRole &role, bool pixels)
{
    // Cards use pixel sizes, so their layout does not depend on a screen's resolution; documents
    // use points, which scale with the PDF writer's.
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    if (pixels)
        f.setPixelSize(role.size);
    else
        f.setPointSize(role.size);
    f.setBold(role.bold);
    f.setItalic(role.italic);
    return f;
}

QString placeOf(const catalogue::Link &link)
{
    // Header and footer links return before link.page serves as an index into pages().
    if (link.page == catalogue::HeaderPlace)
        return QStringLiteral("Demostración y curso en videos");
    if (link.page == catalogue::FooterPlace)
        return QStringLiteral("Documentos del curso");
    QString place = QString::fromUtf8(catalogue::pages()[link.page].titleText);
    if (link.section != catalogue::NoSection)
        place += QStringLiteral(" · ") + QString::fromUtf8(catalogue::sections()[link.section].caption);
    return place;
}

QList<Item> itemsOf(Kind kind)
{
    QList<Item> items;
    QSet<QString> seen;
    for (const auto &link : catalogue::links()) {
        const QString name = catalogue::fileName(link);
        // The first link to a file decides its caption, place and height; later links with the
        // same name are dropped, so each file is made once.
        if (link.kind != kind || seen.contains(name))
            continue;
        seen.insert(name);
        // A link height of 600 gives a frame of 768 by 568; documents keep an empty size.
        const QSize frame = kind == Kind::Video ? QSize(movieWidth, link.height - windowChrome) : QSize();
        items.append({name, catalogue::caption(link), placeOf(link), frame});
    }
    return items;
}

// The caption's font, made smaller until the text fits its box.
QFont captionFont(const QString &caption, const QRect &box)
{
    // Sizes 40, 38 and so on down to 26 are measured with the wrapping that titleCard() draws
    // with. If none fits, the loop ends at 24, which is used without measuring.
    FontRole role = fonts.caption;
    for (; role.size > geometry.smallestCaption; role.size -= 2) {
        const QFontMetrics metrics(font(role, true));
        if (metrics.boundingRect(box, Qt::TextWordWrap | Qt::AlignCenter, caption).height() <= box.height())
            break;
    }
    return font(role, true);
}

} // namespace

QList<Item> movies() { return itemsOf(Kind::Video); }
QList<Item> documents() { return itemsOf(Kind::Document); }

QRect progressTrack(const QSize &frameSize)
{
    // On a 768 by 568 frame the track is 688 by 14 at (40, 504). The card and the movie filter
    // both take it from here, so the moving bar covers the painted track.
    return {geometry.margin, frameSize.height() - geometry.trackFromBottom, frameSize.width() - 2 * geometry.margin,
            geometry.trackHeight};
}

QImage titleCard(const Item &movie)
{
    const QSize size = movie.frameSize;
    QImage card(size, QImage::Format_RGB32);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor::fromRgb(colours.backgroundTop));
    background.setColorAt(1, QColor::fromRgb(colours.backgroundBottom));
    p.fillRect(card.rect(), background);

    const int left = geometry.margin;
    const int width = size.width() - 2 * geometry.margin;
    auto line = [&](const FontRole &role, QRgb colour, int top, const QString &text) {
        p.setFont(font(role, true));
        p.setPen(QColor::fromRgb(colour));
        p.drawText(QRect(left, top, width, role.size * 3 / 2), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    line(fonts.heading, colours.heading, geometry.headingTop,
         QStringLiteral("Zafrel · Demostración y curso en videos"));
    line(fonts.place, colours.caption, geometry.placeTop, movie.place);
    p.fillRect(QRect(left, geometry.ruleTop, width, 2), QColor::fromRgb(colours.rule));

    // The box ends half a margin above the note: a height of 568 leaves 568 - 140 - 112 - 20 = 296
    // pixels for the caption.
    const QRect captionBox(left, geometry.captionTop, width,
                           size.height() - geometry.noteFromBottom - geometry.captionTop - geometry.margin / 2);
    p.setFont(captionFont(movie.caption, captionBox));
    p.setPen(QColor::fromRgb(colours.caption));
    p.drawText(captionBox, Qt::TextWordWrap | Qt::AlignCenter, movie.caption);

    line(fonts.note, colours.note, size.height() - geometry.noteFromBottom, QStringLiteral("Video de muestra"));
    line(fonts.fileName, colours.note, size.height() - geometry.fileNameFromBottom, movie.fileName);
    p.fillRect(progressTrack(size), QColor::fromRgb(colours.track));
    return card;
}

QImage progressStrip()
{
    // Only the track's width and height matter here, so the frame height passed in is arbitrary.
    // The strip is 1376 pixels wide; a 688-wide window starting at x = 688 shows an empty track,
    // at 344 a half-filled one and at 0 a full one.
    const QRect track = progressTrack(QSize(movieWidth, geometry.trackHeight));
    QImage strip(2 * track.width(), track.height(), QImage::Format_RGB32);
    QPainter p(&strip);
    p.fillRect(0, 0, track.width(), track.height(), QColor::fromRgb(colours.bar));
    p.fillRect(track.width(), 0, track.width(), track.height(), QColor::fromRgb(colours.track));
    return strip;
}

QByteArray stoppingAtTheEnd(const QByteArray &swf)
{
    // The stop is inserted into the raw bytes at a tag's offset, which needs a body that is not
    // compressed.
    const swf::Result<swf::Movie> movie = swf::parseMovie(swf);
    if (!movie || movie->header.compression != swf::Compression::None)
        return {};
    // Every byte must belong to a tag, or the stop could land inside one.
    const auto damaged = [](const swf::Warning &warning) {
        return warning.code == swf::WarningCode::TruncatedTag || warning.code == swf::WarningCode::DataAfterEnd;
    };
    if (std::any_of(movie->warnings.begin(), movie->warnings.end(), damaged))
        return {};
    const auto lastFrame = std::find_if(movie->tags.rbegin(), movie->tags.rend(),
                                        [](const swf::Tag &tag) { return tag.is(swf::TagCode::ShowFrame); });
    if (lastFrame == movie->tags.rend())
        return {};
    // The action goes in before the last ShowFrame tag, so it belongs to the frame which that tag
    // ends. After the tag it would no longer be part of that frame. No frame is added, so the
    // header's frame count still holds.
    const QByteArray stop = swf::MovieWriter().doAction(swf::ActionWriter().stop().end().data()).tagStream();
    QByteArray stopping = swf;
    stopping.insert(lastFrame->offset, stop);
    // Bytes 4 to 7 of an SWF header hold the whole file's length in little-endian order, which has
    // grown by the inserted tag.
    qToLittleEndian<quint32>(quint32(stopping.size()), stopping.data() + 4);
    return stopping;
}

bool writeDocument(const QString &path, const Item &document)
{
    QPdfWriter writer(path);
    writer.setTitle(document.caption);
    writer.setCreator(QStringLiteral("zafrel-muestras"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(documentMarginMm, documentMarginMm, documentMarginMm, documentMarginMm),
                          QPageLayout::Millimeter);

    QPainter p;
    if (!p.begin(&writer))
        return false;
    // The painter's origin is already inside the margins, so only the size of the paint rectangle
    // is taken; keeping its offset would apply the margins twice.
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const QRect area(0, 0, page.width(), page.height());

    p.setFont(font(fonts.documentTitle, false));
    p.setPen(QColor::fromRgb(colours.documentTitle));
    QRect used;
    p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, document.caption, &used);

    const QString text =
        QStringLiteral("Documento de muestra\n\n"
                       "Este archivo es contenido de muestra del curso en videos de Zafrel. Lo escribe la "
                       "construcción del proyecto para que el vínculo «%1» del menú abra un documento real.\n\n"
                       "El documento verdadero se entrega con el curso con el nombre «%2». Para usarlo, cópielo "
                       "en la carpeta del programa en lugar de este.")
            .arg(document.caption, document.fileName);
    p.setFont(font(fonts.documentText, false));
    p.setPen(QColor::fromRgb(colours.documentText));
    // The text starts one and a half title heights down, so a caption that wraps pushes it lower:
    // a title 200 high puts it at 300.
    p.drawText(area.adjusted(0, used.height() + used.height() / 2, 0, 0),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return p.end();
}

} // namespace samplecontent
