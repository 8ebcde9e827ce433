/*
 * Turns a movie's stage into pixels in two phases. Collecting walks the nested timelines into a
 * flat list of items, bottom to top, with their transforms, colours, masks and image bounds;
 * drawing then paints that list. Between the two, paint compares the new list with the one kept
 * from the last call and repaints just the region that differs, so the caller's image and the kept
 * list have to stay in step. Objects with filters or a blend mode become layers, which hold a list
 * of their own and go through the same drawing code recursively. drawTimeline uses both phases
 * without the comparison or the background and leaves the kept list alone.
 */
#include "playback/stagepainter.h"

#include "playback/movie.h"
#include "render/blendmode.h"
#include "render/painter.h"
#include "render/shapeconversion.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <map>

namespace playback {

namespace {

// Clip paths are drawn aliased; a pixel around their bounds covers the rounding.
constexpr int maskMargin = 1;
// Text is laid out by the desktop's fonts, which may reach a little past the field's box.
constexpr int boundsMargin = 2;

using render::toColorTransform;
using render::toTransform;

} // namespace

// The smaller of the two ratios is the scale, and the space left over is halved on both sides. A
// stage of 11000 x 8000 twips in an image of 1100 x 400 pixels gives min(0.1, 0.05) = 0.05: the
// stage is 550 pixels wide and dx is 275. Subtracting the scaled left and top lets a stage start
// elsewhere than at 0,0.
QTransform stageToImage(const QRectF &stageTwips, const QSize &imageSize)
{
    // An empty stage would divide by zero below; it gets the plain 20 twips to a pixel instead.
    if (stageTwips.width() <= 0 || stageTwips.height() <= 0)
        return QTransform::fromScale(1.0 / 20, 1.0 / 20);
    const qreal scale = std::min(imageSize.width() / stageTwips.width(), imageSize.height() / stageTwips.height());
    const qreal dx = (imageSize.width() - stageTwips.width() * scale) / 2 - stageTwips.left() * scale;
    const qreal dy = (imageSize.height() - stageTwips.height() * scale) / 2 - stageTwips.top() * scale;
    return QTransform(scale, 0, 0, scale, dx, dy);
}

// The movie is kept by reference, so it has to outlive the painter.
StagePainter::StagePainter(const Movie &movie) : m_movie(movie), m_videos(movie.videos()) {}

// What a timeline hands down to its children while collecting: the map from its twips to image
// pixels, its accumulated colours, the depths leading to it and the masks over it.
struct StagePainter::Context
{
    QTransform transform;
    render::ColorTransform colors;
    std::vector<quint16> path;
    std::vector<int> masks;
};

// Appends the timeline's content in display list order, which is the drawing order: its own
// drawing first, under its children. The expiry of masks relies on depths coming in ascending
// order. The context is changed along the way, but its path and masks are put back, since paint
// passes the same one on to the levels.
void StagePainter::collect(const TimelineState &timeline, Context &context, DrawList &list) const
{
    struct ActiveMask
    {
        int index;
        int lastDepth;
    };
    // The masks opened at this level and still in force, apart from the inherited ones, which last
    // for the whole timeline.
    std::vector<ActiveMask> levelMasks;
    const std::vector<int> inherited = context.masks;
    const Movie &movie = *timeline.movie;
    collectDrawing(timeline, context, list);
    for (const auto &[depth, object] : timeline.displayList) {
        const int current = depth; // structured bindings cannot be captured before C++20 in clang 14
        // A mask reaches up to and including its clip depth: one with clipDepth 5 still clips
        // depth 5 and is dropped at depth 6.
        std::erase_if(levelMasks, [current](const ActiveMask &mask) { return mask.lastDepth < current; });
        context.masks = inherited;
        // Rebuilt for each object, because a mask may have expired or been added since the one
        // before. Nested masks add up here and are intersected in drawItem.
        for (const ActiveMask &mask : levelMasks)
            context.masks.push_back(mask.index);
        // A hidden object is skipped with all it contains, but a hidden mask still clips.
        if (!object.visible && object.clipDepth == 0)
            continue;
        // Qt applies the left factor first: the object's matrix, then the way from its parent to
        // the image.
        const QTransform transform = toTransform(object.matrix) * context.transform;
        context.path.push_back(quint16(depth));
        if (object.clipDepth > 0) {
            Mask mask;
            mask.path = context.path;
            collectMask(movie, object, transform, mask.clip);
            mask.bounds =
                mask.clip.boundingRect().toAlignedRect().adjusted(-maskMargin, -maskMargin, maskMargin, maskMargin);
            list.masks.push_back(std::move(mask));
            // The mask is remembered by index, as the vector of masks may reallocate while it
            // grows. The index has a meaning only together with this list.
            levelMasks.push_back({int(list.masks.size()) - 1, object.clipDepth});
        } else if ((object.filters && !object.filters->empty()) || object.blendMode != swf::BlendMode::Normal) {
            collectLayer(timeline, object, transform, context, list);
        } else {
            collectObject(timeline, object, transform, toColorTransform(object.colorTransform).then(context.colors),
                          context, list);
        }
        context.path.pop_back();
    }
    context.masks = inherited;
}

// One object that is not a mask, in `colors`.
void StagePainter::collectObject(const TimelineState &timeline, const DisplayObject &object,
                                 const QTransform &transform, const render::ColorTransform &colors, Context &context,
                                 DrawList &list) const
{
    // The kinds are tried in a fixed order: text field, script bitmap, nested timeline, then a
    // character from the movie's dictionary. A nested timeline adds no item of its own; its
    // content is added instead.
    const Movie &movie = *timeline.movie;
    Item item;
    item.path = context.path;
    item.transform = transform;
    item.colors = colors;
    item.masks = context.masks;
    if (const EditTextData *field = movie.editTextOf(object)) {
        item.characterId = object.characterId;
        item.field = field;
        item.scriptField = object.field;
        const swf::DefineEditText &data = field->field;
        // Text set on the object wins, even when it is empty; the field's initial text stands in
        // only when none was set.
        item.text = object.text.value_or(field->initialText);
        const QRectF local(data.bounds.xMin, data.bounds.yMin, data.bounds.width(), data.bounds.height());
        item.bounds =
            transform.mapRect(local).toAlignedRect().adjusted(-boundsMargin, -boundsMargin, boundsMargin, boundsMargin);
        list.items.push_back(std::move(item));
        return;
    }
    if (object.bitmap) {
        item.bitmap = object.bitmap;
        // The pointer stays the same when the pixels are written to, so the key is what lets
        // samePlacement notice such a change.
        item.bitmapKey = object.bitmap->image().cacheKey();
        item.smoothing = object.smoothing;
        const QRectF local(0, 0, object.bitmap->width() * 20.0, object.bitmap->height() * 20.0);
        item.bounds = transform.mapRect(local).toAlignedRect().adjusted(-1, -1, 1, 1);
        list.items.push_back(std::move(item));
        return;
    }
    if (object.timeline) {
        // A copy, so that what the inner timeline does to the path or masks stays out of the
        // caller's context.
        Context inner{transform, colors, context.path, context.masks};
        collect(*object.timeline, inner, list);
        return;
    }
    item.characterId = object.characterId;
    item.ratio = object.ratio;
    item.characters = &movie.characters();
    const auto video = movie.videos().find(object.characterId);
    if (video != movie.videos().end()) {
        // An object placed in frame 10 and shown in frame 14 without a ratio shows stream frame 4;
        // the clamp keeps the number from going below 0.
        item.video = &video->second;
        // Without a ratio a video shows the frame of its timeline since it was placed.
        if (!object.hasRatio)
            item.ratio = quint16(std::max(0, timeline.currentFrame - object.placeFrame));
        // The declared size is in pixels, the transform takes twips: 320 x 240 becomes 6400 x
        // 4800.
        const QRectF local(0, 0, item.video->format.width * 20.0, item.video->format.height * 20.0);
        item.bounds = transform.mapRect(local).toAlignedRect();
    } else {
        item.bounds = item.characters->deviceBounds(object.characterId, transform, object.ratio).toAlignedRect();
    }
    // An item with empty bounds covers no pixel and would add nothing to a region, so it is left
    // out of the list.
    if (!item.bounds.isEmpty())
        list.items.push_back(std::move(item));
}

// The object's content is collected apart, in its own colours and unmasked; the layer's item takes
// the colours and masks, and reaches as far as the filters draw.
void StagePainter::collectLayer(const TimelineState &timeline, const DisplayObject &object, const QTransform &transform,
                                Context &context, DrawList &list) const
{
    auto layer = std::make_shared<Layer>();
    if (object.filters)
        layer->filters = *object.filters;
    layer->blendMode = object.blendMode;
    // The masks start empty because the content goes into a list of its own, where indices into
    // the outer list would name other masks. The outer masks clip the finished layer instead.
    Context inner{context.transform, {}, context.path, {}};
    collectObject(timeline, object, transform, {}, inner, layer->content);
    QRect bounds;
    for (const Item &item : layer->content.items)
        bounds |= item.bounds;
    if (bounds.isEmpty())
        return;
    Item item;
    item.path = context.path;
    item.characterId = object.characterId;
    item.transform = transform;
    item.colors = toColorTransform(object.colorTransform).then(context.colors);
    item.masks = context.masks;
    // Filters such as a blur draw beyond the content. These bounds also set the size of the
    // layer's picture, so without the margins the effect would be cut off at the edges.
    item.bounds = bounds.marginsAdded(render::filterMargins(layer->filters, filterScale()));
    item.layer = std::move(layer);
    list.items.push_back(std::move(item));
}

// The item takes the timeline's own path; its children's paths are one depth longer, so the two
// don't collide when frames are compared. The root's drawing has the empty path.
void StagePainter::collectDrawing(const TimelineState &timeline, const Context &context, DrawList &list)
{
    if (timeline.drawing.isEmpty())
        return;
    Item item;
    item.path = context.path;
    item.drawing = timeline.drawing.graphic();
    item.bitmapKey = timeline.drawing.bitmapsKey();
    item.transform = context.transform;
    item.colors = context.colors;
    item.masks = context.masks;
    // A pixel of slack, as for characters: hairlines and anti-aliased edges reach past the outline.
    item.bounds = context.transform.mapRect(item.drawing->bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (!item.drawing->bounds.isEmpty())
        list.items.push_back(std::move(item));
}

// Adds the outlines of the object, and of whatever is nested in it, to one path in image pixels.
// Colours and filters play no part: a mask is its shape alone.
void StagePainter::collectMask(const Movie &movie, const DisplayObject &object, const QTransform &transform,
                               QPainterPath &clip)
{
    if (object.timeline) {
        if (!object.timeline->drawing.isEmpty()) {
            const QPainterPath drawn = render::Painter::clipPath(*object.timeline->drawing.graphic(), transform);
            // The first outline is taken as it is, which spares a union with an empty path.
            clip = clip.isEmpty() ? drawn : clip.united(drawn);
        }
        for (const auto &[depth, child] : object.timeline->displayList)
            collectMask(*object.timeline->movie, child, toTransform(child.matrix) * transform, clip);
        return;
    }
    const QPainterPath part = movie.characters().clipPath(object.characterId, transform, object.ratio);
    clip = clip.isEmpty() ? part : clip.united(part);
}

// Decides whether two items with the same path would draw alike, apart from the ratio, which
// changes() and videoChange treat separately. Of a layer only its presence, filters and blend mode
// are compared here; its content is compared in changes().
bool StagePainter::samePlacement(const Item &a, const DrawList &inA, const Item &b, const DrawList &inB)
{
    if (a.characterId != b.characterId || a.characters != b.characters || a.transform != b.transform ||
        !(a.colors == b.colors) || a.text != b.text || a.field != b.field || a.drawing != b.drawing ||
        a.bitmap != b.bitmap || a.bitmapKey != b.bitmapKey || a.masks.size() != b.masks.size() || !a.layer != !b.layer)
        return false;
    if (a.layer && (a.layer->filters != b.layer->filters || a.layer->blendMode != b.layer->blendMode))
        return false;
    // Mask indices belong to different lists, so the paths they lead to are compared. A mask that
    // kept its path but changed its shape is found by the comparison of masks in changes(). The
    // sizes were found equal above, so one index serves both.
    for (std::size_t i = 0; i < a.masks.size(); ++i) {
        if (inA.masks[a.masks[i]].path != inB.masks[b.masks[i]].path)
            return false;
    }
    return true;
}

// A video that only went on to another frame changes where its picture changed, when the decoding
// knows that.
std::optional<QRegion> StagePainter::videoChange(const Item &before, const DrawList &inBefore, const Item &now,
                                                 const DrawList &inNow)
{
    // No value means that the smaller region isn't known, and the caller repaints the old and new
    // bounds in full.
    if (!now.video || !samePlacement(before, inBefore, now, inNow))
        return std::nullopt;
    // The returned picture isn't used: the new frame is asked for first so that it has been
    // decoded when the changed area is looked up.
    m_videos.picture(now.characterId, now.ratio);
    const std::optional<QRegion> changed = m_videos.changedBetween(now.characterId, before.ratio, now.ratio);
    if (!changed)
        return std::nullopt;
    // A smoothed picture's pixel also draws on the picture's pixels next to it, however far scaling
    // takes them apart; a pixel more in the image takes in the rounding.
    const QTransform toImage = videoToImage(now);
    // At twice the size, a change covering 10 to 30 grows to 9 to 31 in the picture, maps to 18 to
    // 62 and ends as 17 to 63 in the image.
    QRegion region;
    for (const QRect &rect : *changed)
        region +=
            toImage.mapRect(QRectF(rect).adjusted(-1, -1, 1, 1)).toAlignedRect().adjusted(-1, -1, 1, 1) & now.bounds;
    return region;
}

// An item's path of depths is its identity between frames. Items found in both lists are compared,
// new ones add their bounds, and what is left in the map at the end has gone and adds its old
// bounds. The maps point into the lists, which must not change meanwhile.
QRegion StagePainter::changes(const DrawList &previous, const DrawList &now)
{
    QRegion region;
    std::map<std::vector<quint16>, const Item *> before;
    for (const Item &item : previous.items)
        before.emplace(item.path, &item);
    for (const Item &item : now.items) {
        const auto found = before.find(item.path);
        if (found == before.end()) {
            region += item.bounds;
            continue;
        }
        // A change anywhere in a layer can reach all of it through its filters.
        const bool layerChanged = item.layer && found->second->layer &&
                                  !changes(found->second->layer->content, item.layer->content).isEmpty();
        if (!samePlacement(*found->second, previous, item, now) || found->second->ratio != item.ratio || layerChanged) {
            if (const std::optional<QRegion> video = videoChange(*found->second, previous, item, now)) {
                region += *video;
            } else {
                // The old place has to be repainted too, or the object would leave a trace where
                // it moved away.
                region += found->second->bounds;
                region += item.bounds;
            }
        }
        before.erase(found);
    }
    for (const auto &[path, item] : before)
        region += item->bounds;

    std::map<std::vector<quint16>, const Mask *> masksBefore;
    for (const Mask &mask : previous.masks)
        masksBefore.emplace(mask.path, &mask);
    for (const Mask &mask : now.masks) {
        const auto found = masksBefore.find(mask.path);
        // Masks are equal when path and clip are. A changed one affects what it clips both where
        // it was and where it is now.
        if (found == masksBefore.end() || !(*found->second == mask)) {
            region += mask.bounds;
            if (found != masksBefore.end())
                region += found->second->bounds;
        }
        if (found != masksBefore.end())
            masksBefore.erase(found);
    }
    for (const auto &[path, mask] : masksBefore)
        region += mask->bounds;
    if (now.highlight != m_previous.highlight) {
        for (const std::optional<QRectF> &highlight : {now.highlight, m_previous.highlight}) {
            if (highlight)
                region += highlight->toAlignedRect();
        }
    }
    return region;
}

// Sums the estimated cost of filling shapes, layers' content included. Videos, text fields and
// bitmaps count as nothing.
qreal StagePainter::fillCost(const DrawList &list) const
{
    qreal cost = 0;
    for (const Item &item : list.items) {
        if (item.layer)
            cost += fillCost(item.layer->content);
        else if (item.drawing)
            cost += render::Painter::fillCost(*item.drawing, item.transform);
        else if (!item.video && !item.field && !item.bitmap)
            cost += item.characters->fillCost(item.characterId, item.transform, item.ratio);
    }
    return cost;
}

// Collects, checks the cost, finds the region, repaints it, and then records the state the next
// call compares with.
QRegion StagePainter::paint(const StageState &stage, QImage &image, Quality quality,
                            const std::optional<QRectF> &highlight)
{
    m_failure.reset();
    m_frame = int(stage.tick);
    DrawList now;
    Context context;
    context.transform = stageToImage(m_movie.stageRect(), image.size());
    // Set before collecting, as collectLayer measures filter margins by it through filterScale().
    m_stagePixelsPerTwip = context.transform.m11();
    collect(stage.root, context, now);
    for (const auto &[number, level] : stage.levels)
        collect(level, context, now);
    if (highlight)
        now.highlight = context.transform.mapRect(*highlight);
    // Returning here leaves both the image and the kept list as they were, so they still match,
    // and the next frame can be compared with the last one painted.
    if (const qreal cost = fillCost(now); cost > maxFillCost) {
        m_failure = EngineFailure::tooCostly(qint64(cost), maxFillCost, m_frame);
        return {};
    }

    const QRect whole = image.rect();
    // The paths that match a frame's items to the last one's start at a depth of the root; with
    // levels they would not be one item's alone.
    const bool full = !m_painted || image.size() != m_size || quality != m_quality || image.cacheKey() != m_imageKey ||
                      !stage.levels.empty() || m_hadLevels;
    // Updated after `full` has used the old value: the first frame without levels needs a full
    // repaint as well, to clear what the levels had drawn.
    m_hadLevels = !stage.levels.empty();
    const QRegion region = full ? QRegion(whole) : changes(m_previous, now) & whole;
    if (!region.isEmpty())
        repaint(now, image, region, quality);
    // The pictures are keyed by the layer's address, which a layer of a later frame may be given
    // again, so they are dropped here.
    m_layerPictures.clear();
    m_previous = std::move(now);
    m_size = image.size();
    m_quality = quality;
    // Painting into a QImage changes its cache key, so it is read after the repaint. The key from
    // before would make the next call take the image for another one and repaint it whole.
    m_imageKey = image.cacheKey();
    m_painted = true;
    return region;
}

// `list` must be the one the item was collected into, as its mask indices refer to it.
// Intersecting keeps the caller's clip in force, and save and restore bring it back for the next
// item.
void StagePainter::drawItem(QPainter &painter, const DrawList &list, const Item &item, Quality quality)
{
    if (item.masks.empty())
        return draw(painter, item, quality);
    painter.save();
    for (int mask : item.masks)
        painter.setClipPath(list.masks[mask].clip, Qt::IntersectClip);
    draw(painter, item, quality);
    painter.restore();
}

// The order matters: a layer's item also carries a character id, but its `characters` is null, as
// it is for bitmaps, drawings and fields. Those have to be handled before the last branch, which
// uses that pointer.
void StagePainter::draw(QPainter &painter, const Item &item, Quality quality)
{
    if (item.layer)
        return drawLayer(painter, item, quality);
    if (item.video)
        return drawVideo(painter, item, quality);
    if (item.bitmap)
        return drawBitmap(painter, item, quality);
    if (item.drawing) {
        m_movie.characters().drawShape(painter, *item.drawing, item.transform, item.colors, quality,
                                       m_stagePixelsPerTwip);
        return;
    }
    if (item.field) {
        painter.setRenderHint(QPainter::TextAntialiasing, quality != Quality::Low);
        drawEditText(painter, *item.field, item.text, item.transform, item.colors, m_movie.fonts(),
                     m_movie.swfVersion());
        return;
    }
    const QString failure = item.characters->draw(painter, item.characterId, item.transform, item.colors, item.ratio,
                                                  quality, m_stagePixelsPerTwip);
    // The first failure is kept; later ones in the same paint are ignored.
    if (!failure.isEmpty() && !m_failure)
        m_failure = EngineFailure::damagedPicture(failure, m_frame);
}

// A bitmap's pixel is 20 twips square; smoothing as attachBitmap asked, except at low quality.
void StagePainter::drawBitmap(QPainter &painter, const Item &item, Quality quality)
{
    if (item.colors.hidesEverything())
        return;
    painter.save();
    // Combined with the painter's transform rather than replacing it, because inside a layer that
    // transform holds the shift to the layer's own picture.
    painter.setTransform(QTransform::fromScale(20, 20) * item.transform, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, item.smoothing && quality != Quality::Low);
    const QImage pixels = item.bitmap->drawable();
    painter.drawImage(0, 0, item.colors.isIdentity() ? pixels : item.colors.apply(pixels));
    painter.restore();
}

// Made on first use and then reused for the other rectangles of the repaint. The reference stays
// valid while nested layers add their own pictures, since a std::map doesn't move its elements.
const QImage &StagePainter::layerPicture(const Item &item, Quality quality)
{
    const auto found = m_layerPictures.find(item.layer.get());
    if (found != m_layerPictures.end())
        return found->second;
    QImage picture(item.bounds.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the filters and colours work on the picture.
        QPainter painter(&picture);
        // Items are placed in the coordinates of the whole image; the shift brings the layer's top
        // left corner to 0,0.
        painter.translate(-item.bounds.topLeft());
        ++m_layerNesting;
        for (const Item &inner : item.layer->content.items)
            drawItem(painter, item.layer->content, inner, quality);
        --m_layerNesting;
    }
    render::applyFilters(picture, item.layer->filters, filterScale());
    if (!item.colors.isIdentity())
        picture = item.colors.apply(picture);
    return m_layerPictures[item.layer.get()] = std::move(picture);
}

// Normal and layer modes draw the picture over what lies under it; the others blend it into a
// copy of what lies under it, which replaces it. Alpha and erase change the layer they are in:
// outside any, they leave the stage as it is.
void StagePainter::drawLayer(QPainter &painter, const Item &item, Quality quality)
{
    const swf::BlendMode mode = item.layer->blendMode;
    if ((mode == swf::BlendMode::Alpha || mode == swf::BlendMode::Erase) && m_layerNesting == 0)
        return;
    const QImage &picture = layerPicture(item, quality);
    if (mode == swf::BlendMode::Normal || mode == swf::BlendMode::Layer) {
        painter.drawImage(item.bounds.topLeft(), picture);
        return;
    }
    // Blending has to read the pixels already drawn, which works here only when the painter draws
    // on an image.
    auto *target = dynamic_cast<QImage *>(painter.device());
    if (!target)
        return;
    // Where the painter's origin lies on the device. In the picture of a layer whose bounds begin
    // at 30,40 this is -30,-40; directly on the stage it is 0,0.
    const QPoint toDevice = painter.deviceTransform().map(QPoint());
    QRect area = item.bounds.translated(toDevice) & target->rect();
    // Cuts the copy down to what can show. This takes just the bounding rectangle of the clip; its
    // exact shape takes effect when the result is drawn back.
    if (painter.hasClipping())
        area &= painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (area.isEmpty())
        return;
    QImage under = target->copy(area);
    // The offset is the picture's corner seen from the copied area: with bounds starting at x 100
    // and an area starting at x 120, the picture begins at -20.
    render::blendImage(under, picture, item.bounds.topLeft() + toDevice - area.topLeft(), mode);
    painter.save();
    // The copy already contains what lay beneath, so it replaces those pixels; drawing it over
    // them would count translucent ones twice.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft() - toDevice, under);
    painter.restore();
}

// Picture pixels to twips, then to the image. Drawing, change tracking and the search for covering
// pictures share it, so that they agree on where a pixel lands.
QTransform StagePainter::videoToImage(const Item &item) { return QTransform::fromScale(20, 20) * item.transform; }

// The picture fills the stream's declared size; smoothing as the stream asks, except at low quality.
// An opaque picture draws as the premultiplied one it equals, and at whole pixels QPainter copies it.
// Scaling without smoothing, QPainter reads the padding at the end of the decoder's rows as pixels:
// such pictures are drawn from a copy with rows of their own width.
void StagePainter::drawVideo(QPainter &painter, const Item &item, Quality quality)
{
    const QImage &picture = m_videos.picture(item.characterId, item.ratio);
    if (picture.isNull())
        return;
    const QTransform toImage = videoToImage(item);
    const bool smooth = item.video->smoothing && quality != Quality::Low;
    // True for an unscaled picture at a whole offset: dx 12 qualifies, 12.5 doesn't.
    const bool wholePixels = toImage.type() <= QTransform::TxTranslate && toImage.dx() == std::round(toImage.dx()) &&
                             toImage.dy() == std::round(toImage.dy());
    painter.save();
    painter.setWorldTransform(toImage, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    const QRectF area(0, 0, item.video->format.width, item.video->format.height);
    if (!item.colors.isIdentity())
        painter.drawImage(area, item.colors.apply(picture));
    else if (wholePixels || smooth)
        painter.drawImage(area, picture);
    else
        painter.drawImage(area, m_packedPictures.of(item.characterId, picture));
    painter.restore();
}

const QImage &StagePainter::PackedPictures::of(quint16 id, const QImage &picture)
{
    // Counts on pictures of four bytes a pixel; another format would give a wrong row length.
    const auto rowBytes = size_t(picture.width()) * 4;
    if (size_t(picture.bytesPerLine()) == rowBytes)
        return picture;
    Packed &packed = m_copies[id];
    // The same key means the same pixels, so a picture drawn again for another rectangle isn't
    // copied again.
    if (packed.sourceKey == picture.cacheKey())
        return packed.image;
    // The old buffer is reused if it fits and nobody shares it. Writing to a shared one would make
    // Qt first copy pixels that are about to be overwritten.
    if (packed.image.size() != picture.size() || packed.image.format() != picture.format() ||
        !packed.image.isDetached())
        packed.image = QImage(picture.size(), picture.format());
    // Row by row, because the two row lengths differ: a picture 318 pixels wide takes 1272 bytes a
    // row here, whatever padding the source adds.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(packed.image.scanLine(y), picture.constScanLine(y), rowBytes);
    packed.sourceKey = picture.cacheKey();
    return packed.image;
}

// The pixels of `rect` that `item` alone decides: those wholly inside an opaque picture, unmasked
// and in its own colours. Empty for anything else.
QRect StagePainter::coveredBy(const Item &item, const QRect &rect)
{
    if (!item.video || !item.masks.empty() || !item.colors.isIdentity() || !rect.intersects(item.bounds))
        return {};
    const QTransform toImage = videoToImage(item);
    // Anything beyond moving and scaling, such as a rotation, leaves corners of the bounding
    // rectangle uncovered.
    if (toImage.type() > QTransform::TxScale)
        return {};
    const QImage &picture = m_videos.picture(item.characterId, item.ratio);
    if (picture.isNull() || picture.hasAlphaChannel())
        return {};
    const QRectF area = toImage.mapRect(QRectF(0, 0, picture.width(), picture.height()));
    // Pixels covered in part are left out, as what lies below shows through them. An area from
    // 10.3 to 50.7 gives 11 to 49, the right edge of a QRect being inclusive.
    const QPoint topLeft(int(std::ceil(area.left())), int(std::ceil(area.top())));
    const QPoint bottomRight(int(std::floor(area.right())) - 1, int(std::floor(area.bottom())) - 1);
    return QRect(topLeft, bottomRight) & rect;
}

// Rectangle by rectangle: QPainter draws scaled images by other rules under a clip of several
// rectangles than under one, and a partial repaint must give the pixels of a full one. Where the
// topmost opaque picture decides the pixels, nothing below it is drawn.
void StagePainter::repaint(const DrawList &list, QImage &image, const QRegion &region, Quality quality)
{
    QPainter painter(&image);
    for (const QRect &rect : region) {
        painter.setClipRect(rect);
        // Searches from the top down for a picture that covers part of the rectangle. If none is
        // found, `first` ends at the bottom item and `covered` stays empty, so everything is
        // drawn.
        auto first = list.items.end();
        QRect covered;
        while (first != list.items.begin() && covered.isEmpty())
            covered = coveredBy(*--first, rect);
        // When a video fills the whole rectangle this is empty, and both the background and the
        // items below the video are skipped.
        const QRegion uncovered = QRegion(rect) - covered;
        for (const QRect &part : uncovered)
            painter.fillRect(part, m_movie.background());
        for (auto item = list.items.begin(); item != list.items.end(); ++item) {
            if (!rect.intersects(item->bounds) || (item < first && !uncovered.intersects(item->bounds)))
                continue;
            drawItem(painter, list, *item, quality);
        }
        if (list.highlight)
            drawHighlight(painter, *list.highlight);
    }
}

// Flash's focus rectangle: yellow, three stage pixels wide, inside the bounds.
void StagePainter::drawHighlight(QPainter &painter, const QRectF &bounds) const
{
    constexpr qreal widthTwips = 60;
    // Sixty twips are three stage pixels; at 0.1 image pixels a twip the frame is 6 pixels wide.
    const qreal width = widthTwips * m_stagePixelsPerTwip;
    const QColor yellow(255, 255, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width(), width), yellow);
    painter.fillRect(QRectF(bounds.left(), bounds.bottom() - width, bounds.width(), width), yellow);
    painter.fillRect(QRectF(bounds.left(), bounds.top(), width, bounds.height()), yellow);
    painter.fillRect(QRectF(bounds.right() - width, bounds.top(), width, bounds.height()), yellow);
    painter.restore();
}

void StagePainter::drawTimeline(const TimelineState &timeline, QImage &image, const QTransform &toImage,
                                const render::ColorTransform &colors, const QRectF &clip, Quality quality)
{
    m_failure.reset();
    DrawList list;
    Context context;
    context.transform = toImage;
    context.colors = colors;
    collect(timeline, context, list);
    // Too costly a timeline leaves the image untouched and sets the failure.
    if (const qreal cost = fillCost(list); cost > maxFillCost) {
        m_failure = EngineFailure::tooCostly(qint64(cost), maxFillCost, m_frame);
        return;
    }
    // The length of the mapped x axis, so that a rotation doesn't distort the scale: at 90 degrees
    // m11 is 0 and m12 holds it.
    m_stagePixelsPerTwip = std::hypot(toImage.m11(), toImage.m12());
    QPainter painter(&image);
    painter.setClipRect(clip);
    for (const Item &item : list.items)
        drawItem(painter, list, item, quality);
}

} // namespace playback
