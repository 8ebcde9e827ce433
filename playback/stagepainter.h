#pragma once

#include "playback/displayobject.h"
#include "playback/edittext.h"
#include "playback/enginefailure.h"
#include "playback/videopictures.h"
#include "render/bitmapfilters.h"
#include "render/colortransform.h"
#include "render/fillpainter.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <map>
#include <optional>
#include <vector>

namespace playback {

class Characters;
class Movie;

// Flash's rendering qualities: low draws without anti-aliasing or bitmap smoothing, medium
// anti-aliases, high also smooths the bitmaps whose fills ask for it.
using Quality = render::Quality;

// The stage fitted into an image as the player window fits it: scaled to fit without distortion,
// centred, the bars in the background colour.
QTransform stageToImage(const QRectF &stageTwips, const QSize &imageSize);

// Paints a stage into a persistent image, repainting only where the picture changed since the last
// call: each drawn object's bounds in the image are kept, and the union of the old and new bounds of
// every object that appeared, moved, changed or went away is repainted.
class StagePainter final
{
public:
    // Qt fills 7 to 30 million pixels of edges a second, the steepest edges the slowest: a frame past
    // this could take a second, which no movie of the course kind comes near. Such a frame is not
    // painted; the failure says so.
    static constexpr qint64 maxFillCost = 8'000'000;

    explicit StagePainter(const Movie &movie);
    Q_DISABLE_COPY_MOVE(StagePainter)

    // The region of `image` painted anew. The whole image when its size, the quality or the image
    // itself changed since the last call. `highlight`, in stage twips, gets Flash's focus rectangle.
    QRegion paint(const StageState &stage, QImage &image, Quality quality,
                  const std::optional<QRectF> &highlight = std::nullopt);
    // Draws a timeline's content over `image`, as BitmapData.draw does: `toImage` maps the timeline's
    // twips to the image's pixels, `clip` (in the image's pixels) limits it, no background goes under it.
    void drawTimeline(const TimelineState &timeline, QImage &image, const QTransform &toImage,
                      const render::ColorTransform &colors, const QRectF &clip, Quality quality);
    // Why the last paint could not draw a character, none when it drew everything.
    const std::optional<EngineFailure> &failure() const { return m_failure; }

private:
    struct Mask
    {
        std::vector<quint16> path; // depths from the root down to the masking object
        QPainterPath clip;
        QRect bounds;
        bool operator==(const Mask &other) const { return path == other.path && clip == other.clip; }
    };

    struct Layer;

    struct Item
    {
        std::vector<quint16> path;
        quint16 characterId = 0;
        const Characters *characters = nullptr; // those of the movie that defines it
        QTransform transform;
        render::ColorTransform colors;
        quint16 ratio = 0; // for a video, the stream's frame shown
        const VideoStream *video = nullptr;
        const EditTextData *field = nullptr; // a text field: drawn from `text`
        // A field a script made or changed lives as long as the list that compares it.
        std::shared_ptr<const EditTextData> scriptField;
        std::shared_ptr<const render::ShapeGraphic> drawing; // a script's drawing, instead of a character
        std::shared_ptr<const render::ScriptBitmap> bitmap;  // a script's pixels, instead of a character
        qint64 bitmapKey = 0;                                // changes with every write to the pixels
        bool smoothing = false;
        QString text;
        std::vector<int> masks;             // indices into the frame's masks, outermost first
        std::shared_ptr<const Layer> layer; // an object drawn apart, then filtered or blended
        QRect bounds;
    };

    struct DrawList
    {
        std::vector<Item> items;
        std::vector<Mask> masks;
        std::optional<QRectF> highlight; // in the image's pixels
    };

    // An object with filters or a blend mode: drawn into a picture of its own in its own colours,
    // which is filtered, given the object's colours and blended onto what lies under it.
    struct Layer
    {
        DrawList content;
        render::BitmapFilters filters;
        swf::BlendMode blendMode = swf::BlendMode::Normal;
    };

    struct Context;
    void collect(const TimelineState &timeline, Context &context, DrawList &list) const;
    void collectObject(const TimelineState &timeline, const DisplayObject &object, const QTransform &transform,
                       const render::ColorTransform &colors, Context &context, DrawList &list) const;
    void collectLayer(const TimelineState &timeline, const DisplayObject &object, const QTransform &transform,
                      Context &context, DrawList &list) const;
    static void collectDrawing(const TimelineState &timeline, const Context &context, DrawList &list);
    static void collectMask(const Movie &movie, const DisplayObject &object, const QTransform &transform,
                            QPainterPath &clip);
    QRegion changes(const DrawList &before, const DrawList &now);
    // All but the ratio alike.
    static bool samePlacement(const Item &a, const DrawList &inA, const Item &b, const DrawList &inB);
    std::optional<QRegion> videoChange(const Item &before, const DrawList &inBefore, const Item &now,
                                       const DrawList &inNow);
    void repaint(const DrawList &list, QImage &image, const QRegion &region, Quality quality);
    void drawItem(QPainter &painter, const DrawList &list, const Item &item, Quality quality);
    void draw(QPainter &painter, const Item &item, Quality quality);
    void drawHighlight(QPainter &painter, const QRectF &bounds) const;
    void drawLayer(QPainter &painter, const Item &item, Quality quality);
    const QImage &layerPicture(const Item &item, Quality quality);
    void drawVideo(QPainter &painter, const Item &item, Quality quality);
    static void drawBitmap(QPainter &painter, const Item &item, Quality quality);
    QRect coveredBy(const Item &item, const QRect &rect);
    qreal fillCost(const DrawList &list) const;
    qreal filterScale() const { return m_stagePixelsPerTwip * 20; }
    static QTransform videoToImage(const Item &item);

    // Decoded pictures in rows of their own width: the picture itself when its rows have no padding,
    // else a copy kept by stream, made once a picture.
    class PackedPictures final
    {
    public:
        const QImage &of(quint16 id, const QImage &picture);

    private:
        struct Packed
        {
            QImage image;
            qint64 sourceKey = 0;
        };
        std::map<quint16, Packed> m_copies;
    };

    const Movie &m_movie;
    VideoPictures m_videos;
    PackedPictures m_packedPictures;
    DrawList m_previous;
    QSize m_size;
    qreal m_stagePixelsPerTwip = 1.0 / 20;
    Quality m_quality = Quality::High;
    qint64 m_imageKey = 0;
    bool m_painted = false;
    bool m_hadLevels = false;
    int m_frame = 0; // the stage's frame in the paint under way
    std::optional<EngineFailure> m_failure;
    // The layers' filtered pictures of the paint under way, drawn once however many rectangles it has.
    std::map<const Layer *, QImage> m_layerPictures;
    int m_layerNesting = 0; // inside how many layers the picture being drawn is
};

} // namespace playback
