/*
 * Decides whether a movie can be played and turns its tags into calls on a MovieBuilder. One table
 * gives a tag code a load function and, for some, an inspect function; a known tag without a row
 * counts as unsupported. classify runs the inspect functions, descending into sprites, and they
 * gather their findings in one shared Classification, judged as a whole after the walk. Loading is
 * a separate pass that decodes the tags again, so a rule on what plays has to hold in both. Button
 * records, button sounds and text settings are dropped unless what they refer to was defined
 * earlier.
 */
#include "playback/supporttable.h"

#include "avm1/actions.h"
#include "playback/clipactions.h"
#include "playback/edittext.h"
#include "playback/folderloader.h"
#include "playback/moviebuilder.h"
#include "render/bitmapfilters.h"
#include "swf/button.h"
#include "swf/records.h"
#include "swf/sound.h"
#include "swf/video.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

namespace playback {

namespace {

// Builds the message the inspect functions add when a decoder fails. It carries the tag's offset,
// so two damaged tags of one kind stay two entries.
QString damage(const swf::Tag &tag, const swf::Error &error)
{
    // The last two texts go in with one arg call, so a percent sign in the error's detail is not
    // taken for another place marker.
    return QStringLiteral("damaged %1 at offset %2: %3 %4")
        .arg(swf::tagName(tag.rawCode()))
        .arg(tag.offset)
        .arg(swf::errorCodeName(error.code), error.detail);
}

// The recorders' own player shells run on component frameworks of hundreds of kilobytes of actions;
// preloaders and seek bars take a few kilobytes.
constexpr qsizetype largestScriptProgram = 64 * 1024;

// Keeps the order of first appearance and finds repeats by a linear search, which suits lists of
// distinct findings: a feature used by hundreds of tags is listed once.
void addOnce(QStringList &list, const QString &item)
{
    if (!list.contains(item))
        list << item;
}

// clang-format off
constexpr swf::FillType drawnFills[] = {
    swf::FillType::Solid,
    swf::FillType::LinearGradient,
    swf::FillType::RadialGradient,
    swf::FillType::FocalRadialGradient,
    swf::FillType::RepeatingBitmap,
    swf::FillType::ClippedBitmap,
    swf::FillType::NonSmoothedRepeatingBitmap,
    swf::FillType::NonSmoothedClippedBitmap,
};
// clang-format on

void inspectFill(swf::FillType type, Classification &result)
{
    // A type outside drawnFills is reported by its number, padded to two hex digits: a type of
    // value 5 becomes "fill 0x05".
    if (std::find(std::begin(drawnFills), std::end(drawnFills), type) == std::end(drawnFills))
        addOnce(result.unsupportedFills, QStringLiteral("fill 0x%1").arg(int(type), 2, 16, QLatin1Char('0')));
}

// Lines are checked as well as fills, because a line can carry a fill of its own and would
// otherwise bring in a type that is not drawn.
void inspectStyles(const swf::ShapeStyles &styles, Classification &result)
{
    for (const swf::FillStyle &fill : styles.fills)
        inspectFill(fill.type, result);
    for (const swf::LineStyle &line : styles.lines) {
        if (line.fill)
            inspectFill(line.fill->type, result);
    }
}

// Checks the styles a shape starts with and those it switches to on the way, and counts the shape
// against the budget. A shape that cannot be decoded adds a problem and is not counted.
void inspectShape(const swf::Tag &tag, Classification &result)
{
    const auto shape = swf::decodeDefineShape(tag);
    if (!shape) {
        result.problems << damage(tag, shape.error());
        return;
    }
    inspectStyles(shape->shape.styles, result);
    result.budget.countShape(shape->shape);
    for (const swf::ShapeRecord &record : shape->shape.records) {
        // A style change in the middle of the outline can bring a whole new set of styles. They
        // are not part of the shape's first set, so an undrawn fill there would be missed without
        // this walk.
        if (const auto *change = std::get_if<swf::StyleChange>(&record); change && change->newStyles)
            inspectStyles(*change->newStyles, result);
    }
}

// The fill and line lists of a morph shape hold its styles for both ends, so checking each entry's
// type once covers the start and the end shape.
void inspectMorphShape(const swf::Tag &tag, Classification &result)
{
    const auto morph = swf::decodeDefineMorphShape(tag);
    if (!morph) {
        result.problems << damage(tag, morph.error());
        return;
    }
    for (const swf::MorphFillStyle &fill : morph->fills)
        inspectFill(fill.type, result);
    for (const swf::MorphLineStyle &line : morph->lines) {
        if (line.fill)
            inspectFill(line.fill->type, result);
    }
}

// Declared ahead because inspectPlacement, which passes clip event handlers to it, comes before
// its definition.
void inspectBytecode(const swf::Tag &tag, QByteArrayView bytecode, Classification &result);

// A placement matters here for the scripts it carries: one without clip actions has nothing more
// to check once it decodes.
void inspectPlacement(const swf::Tag &tag, Classification &result)
{
    const auto place = swf::decodePlaceObject(tag);
    if (!place) {
        result.problems << damage(tag, place.error());
        return;
    }
    if (!place->hasClipActions())
        return;
    // The second argument is the SWF version, which an inspect function is not given. Version 6
    // widened the event flags from 16 to 32 bits, so the wider layout is tried first and the older
    // one when that fails. loadPlacement passes the movie's own version instead.
    auto handlers = parseClipActions(place->clipActions, 6);
    if (!handlers)
        handlers = parseClipActions(place->clipActions, 5);
    if (!handlers) {
        // The error is put together here so that the message takes the same form as one from a
        // decoder.
        result.problems << damage(tag, swf::Error{swf::ErrorCode::Truncated, QStringLiteral("clip actions")});
        return;
    }
    // Handlers go the same way as frame scripts, so their actions, names and size count towards
    // the result too.
    for (const ClipEventHandler &handler : *handlers)
        inspectBytecode(tag, handler.code, result);
}

// A null-terminated string of a payload from `position`, which moves past it; empty at the end.
QString payloadString(QByteArrayView payload, qsizetype &position)
{
    // This test also covers a position one past the end, which is what an unterminated string
    // leaves behind.
    if (position >= payload.size())
        return {};
    // For the bytes of "ab", a null and "c", the first call returns "ab" and moves position from 0
    // to 3. The second finds no null, returns "c" up to the size of 4 and leaves position at 5; a
    // third returns an empty string.
    const qsizetype end = payload.indexOf('\0', position);
    const qsizetype stop = end < 0 ? payload.size() : end;
    const QString text = QString::fromUtf8(payload.sliced(position, stop - position));
    position = stop + 1;
    return text;
}

// Reads a little-endian value: the bytes 0x34 0x12 give 0x1234. When either byte lies beyond the
// payload the result is 0, so callers need no length check of their own.
quint16 payloadU16(QByteArrayView payload, qsizetype position)
{
    return position + 1 < payload.size() ? quint16(quint8(payload[position]) | quint8(payload[position + 1]) << 8) : 0;
}

// The strings of one Push, pooled constants resolved; `last` is the value pushed last if a string.
QStringList pushedStrings(QByteArrayView payload, const QStringList &pool, QString &last)
{
    // Bytes after the type of each value that is not a string or a constant.
    constexpr int sizes[] = {0, 4, 0, 0, 1, 1, 8, 4};
    // The table above is indexed by the push type. Strings and constants are handled by the first
    // two branches of the loop, so their entries or absence there do not matter.
    QStringList strings;
    qsizetype position = 0;
    while (position < payload.size()) {
        const auto type = avm1::PushType(quint8(payload[position++]));
        // Cleared for each value, so that after the loop a string remains only when it was the
        // final value: pushing "a" and then a number leaves last empty.
        last.clear();
        if (type == avm1::PushType::String) {
            strings << payloadString(payload, position);
            last = strings.last();
        } else if (type == avm1::PushType::Constant8 || type == avm1::PushType::Constant16) {
            // A one-byte index that is cut off falls through to payloadU16, which returns 0 at the
            // end of the payload, so no byte beyond it is read.
            const int index = type == avm1::PushType::Constant8 && position < payload.size()
                                  ? quint8(payload[position])
                                  : payloadU16(payload, position);
            position += type == avm1::PushType::Constant8 ? 1 : 2;
            // An index outside the pool gives an empty string. It still takes its place in the
            // list, because collectScriptNames finds an address by its position counted from the
            // end.
            strings << pool.value(index);
            last = strings.last();
        } else if (quint8(type) < std::size(sizes)) {
            // Values that are not strings are stepped over by their length, for example 8 bytes
            // for type 6, so that the next type byte is read from the right place.
            position += sizes[quint8(type)];
        } else {
            // The length of an unknown type is not known, so nothing after it can be located; the
            // strings found so far are kept.
            break;
        }
    }
    return strings;
}

// Whether a GetURL2 loads, from its flags and the target pushed right before it: loadVariables,
// loadMovie into a clip or loadMovieNum into a level, not a page.
bool isLoadingGetUrl2(const swf::ActionRecord &record, const swf::ActionRecord *previous, const QString &lastPushed,
                      const QSet<QString> &scriptNames)
{
    // Either of the two top bits marks a load: 0x41 & 0xC0 is 0x40 and returns true, while 0x01
    // gives 0 and leaves the decision to the target. An empty payload counts as no flags.
    const quint8 flags = record.payload.isEmpty() ? 0 : quint8(record.payload[0]);
    if (flags & 0xC0)
        return true;
    // Without an action before it, there is no target to judge by.
    if (!previous)
        return false;
    // lastPushed is the target only when the Push comes directly before; after another action the
    // top of the stack may be something else.
    if (previous->code == swf::ActionCode::Push && isLevelTarget(lastPushed))
        return true;
    // A target put together as "_level" plus a number never appears as one string. An addition
    // directly before, by one of these three action codes, together with "_level" among the names
    // collected so far, is taken as a sign of it. The names come from earlier scripts of the movie
    // too, not just this one.
    constexpr quint8 additions[] = {0x0A, 0x21, 0x47};
    return std::find(std::begin(additions), std::end(additions), previous->rawCode()) != std::end(additions) &&
           scriptNames.contains(QStringLiteral("_level"));
}

// Every string a script names, and the loads from the network written as GetURL actions.
void collectScriptNames(const std::vector<swf::ActionRecord> &records, Classification &result)
{
    // The walk runs no code: it remembers the current pool, the strings of the latest Push and the
    // two actions before the current one, and recognises loads from these. The pool starts empty
    // for each script.
    QStringList pool;
    QString lastPushed;
    QString urlBeforeTarget;
    const swf::ActionRecord *previous = nullptr;
    const swf::ActionRecord *beforePrevious = nullptr;
    for (const swf::ActionRecord &record : records) {
        if (record.code == swf::ActionCode::ConstantPool) {
            // A later pool replaces the earlier one instead of extending it, since indexes count
            // from the start of the newest.
            pool.clear();
            // The first two bytes hold the number of strings and the strings follow. The loop is
            // bound by the payload as well as by that number, so a count of 3 with two strings
            // stored gives a pool of two.
            qsizetype position = 2;
            for (int i = 0; i < payloadU16(record.payload, 0) && position < record.payload.size(); ++i)
                pool << payloadString(record.payload, position);
            // The pool's strings count as names even if no Push refers to them.
            result.scriptNames.unite(QSet<QString>(pool.begin(), pool.end()));
        } else if (record.code == swf::ActionCode::Push) {
            // Also updates lastPushed. A Push of "a.swf" and "_level1" gives "_level1" there and
            // "a.swf" in urlBeforeTarget; a Push with a single string leaves urlBeforeTarget
            // empty.
            const QStringList strings = pushedStrings(record.payload, pool, lastPushed);
            // A constant address and its target come in one Push.
            urlBeforeTarget = strings.size() >= 2 ? strings.at(strings.size() - 2) : QString();
            result.scriptNames.unite(QSet<QString>(strings.begin(), strings.end()));
        } else if (record.code == swf::ActionCode::GetUrl) {
            // The payload holds the address and then the target. Both are read through the same
            // position, so the address has to be taken first.
            qsizetype position = 0;
            const QString url = payloadString(record.payload, position);
            if (isLevelTarget(payloadString(record.payload, position)) && FolderLoader::isNetworkAddress(url))
                addOnce(result.problems, QStringLiteral("loads from the network"));
            result.scriptNames.insert(url);
        } else if (record.code == swf::ActionCode::GetUrl2) {
            // The target a constant address goes to is pushed with it, or read from a variable it names.
            const bool constantTarget = previous && (previous->code == swf::ActionCode::Push ||
                                                     (previous->code == swf::ActionCode::GetVariable &&
                                                      beforePrevious && beforePrevious->code == swf::ActionCode::Push));
            // With "a.swf" and "clip" in one Push, then GetVariable, then GetUrl2, the address is
            // still the string before the last. A target computed in another way says nothing
            // about which string is the address, so it stays empty.
            const QString address = constantTarget ? urlBeforeTarget : QString();
            if (isLoadingGetUrl2(record, previous, lastPushed, result.scriptNames) &&
                FolderLoader::isNetworkAddress(address))
                addOnce(result.problems, QStringLiteral("loads from the network"));
        }
        // Shifts the history by one: beforePrevious takes the old value of previous, and previous
        // the current record. The pointers stay valid because the vector does not change during
        // the loop.
        beforePrevious = std::exchange(previous, &record);
    }
}

// The script host runs every action the machine knows. Records are listed linearly, so bytes that
// function bodies or branches skip over count as well: unknown codes among them send the movie away.
void inspectBytecode(const swf::Tag &tag, QByteArrayView bytecode, Classification &result)
{
    // A script that cannot be split into records adds a problem and nothing else: neither its
    // names nor its size are counted.
    const auto records = swf::decodeActionRecords(bytecode);
    if (!records) {
        result.problems << damage(tag, records.error());
        return;
    }
    for (const swf::ActionRecord &record : *records) {
        if (avm1::isKnownAction(record.rawCode()))
            continue;
        // An action without a name is listed by its code, so an unnamed 200 shows as "0xc8".
        const std::string_view name = swf::actionName(record.rawCode());
        addOnce(result.unsupportedActions, name.empty() ? QStringLiteral("0x%1").arg(record.rawCode(), 2, 16)
                                                        : QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
    collectScriptNames(*records, result);
    // A sum over the scripts of the whole movie, which classify compares with largestScriptProgram
    // at the end.
    result.bytecodeSize += bytecode.size();
}

void inspectActions(const swf::Tag &tag, Classification &result)
{
    const auto action = swf::decodeDoAction(tag);
    if (!action) {
        result.problems << damage(tag, action.error());
        return;
    }
    inspectBytecode(tag, action->bytecode, result);
}

void inspectInitActions(const swf::Tag &tag, Classification &result)
{
    const auto action = swf::decodeDoInitAction(tag);
    if (!action) {
        result.problems << damage(tag, action.error());
        return;
    }
    inspectBytecode(tag, action->bytecode, result);
}

// Checks both what the button shows and what it runs: the records for effects, then each list of
// actions as a script.
void inspectButton(const swf::Tag &tag, Classification &result)
{
    const auto button = swf::decodeDefineButton(tag);
    if (!button) {
        result.problems << damage(tag, button.error());
        return;
    }
    for (const swf::ButtonRecord &record : button->records) {
        // loadButton copies no filters or blend mode from a record, so one that uses them would
        // look different. An empty filter list or the Normal mode changes nothing and passes.
        if ((record.filters && !record.filters->empty()) ||
            (record.blendMode && *record.blendMode != swf::BlendMode::Normal))
            addOnce(result.problems, QStringLiteral("filters or blend modes on buttons"));
    }
    for (const swf::ButtonAction &action : button->actions)
        inspectBytecode(tag, action.bytecode, result);
}

void inspectSprite(const swf::Tag &tag, Classification &result);

// Runs once for the main timeline and once for each sprite: a sprite's row in the table leads to
// inspectSprite, which calls back here with its children. The same result is passed down, so
// findings inside sprites add to those of the movie.
void inspectTags(const std::vector<swf::Tag> &tags, Classification &result)
{
    result.budget.countTimeline(tags);
    for (const swf::Tag &tag : tags) {
        // A code the format does not know is passed over and not held against the movie; a known
        // code without a row in tagTable is reported below.
        if (!swf::isKnownTag(tag.rawCode()))
            continue;
        const TagSupport *support = findTagSupport(tag.rawCode());
        if (!support) {
            // Each code is kept once, however many tags of the kind the movie has.
            if (std::find(result.unsupportedTags.begin(), result.unsupportedTags.end(), tag.rawCode()) ==
                result.unsupportedTags.end())
                result.unsupportedTags.push_back(tag.rawCode());
        } else if (support->inspect) {
            // Rows with a null inspect function get here as well and need no call; damage in such
            // a tag is not reported by this pass.
            support->inspect(tag, result);
        }
    }
}

// The sprite is decoded to find out whether it can be read; the tags inside come from the tag
// itself.
void inspectSprite(const swf::Tag &tag, Classification &result)
{
    const auto sprite = swf::decodeDefineSprite(tag);
    if (!sprite) {
        result.problems << damage(tag, sprite.error());
        return;
    }
    inspectTags(tag.children, result);
}

// For tags where being readable is the whole requirement. The decoder is a template argument, so
// each use in tagTable is a plain function of the type the table expects, and the decoded record
// is thrown away.
template <auto decode> void inspectRecord(const swf::Tag &tag, Classification &result)
{
    const auto record = decode(tag);
    if (!record)
        result.problems << damage(tag, record.error());
}

void inspectLossless(const swf::Tag &tag, Classification &result)
{
    const auto bitmap = swf::decodeDefineBitsLossless(tag);
    if (!bitmap) {
        result.problems << damage(tag, bitmap.error());
        return;
    }
    // The size comes from the tag's own fields, so the pixels play no part in the count.
    result.budget.countBitmap(QSize(bitmap->width, bitmap->height));
}

// The image's header gives its size without decoding it.
void inspectJpeg(const swf::Tag &tag, Classification &result)
{
    const auto bitmap = swf::decodeDefineBitsJpeg(tag);
    if (!bitmap) {
        result.problems << damage(tag, bitmap.error());
        return;
    }
    // QBuffer works on this array by pointer, so it has to be a named variable that outlives the
    // buffer and the reader.
    QByteArray data = bitmap->imageData.toByteArray();
    QBuffer buffer(&data);
    // QImageReader returns an invalid size when it cannot read the header, and that goes to
    // countBitmap as it is.
    result.budget.countBitmap(QImageReader(&buffer).size());
}

// An empty result means that the format is not played. Inspecting and loading both ask here, so
// they agree on which sounds are accepted.
std::optional<media::AudioFormat> audioFormat(const swf::SoundFormat &format)
{
    return media::AudioFormat::fromSwf(int(format.compression), format.rateCode, format.is16Bit, format.stereo);
}

// The text names the compression and leaves out rate and channels, so that addOnce folds all
// sounds of one compression into a single entry.
QString unknownSoundFormat(const swf::SoundFormat &format)
{
    return QStringLiteral("sound format %1").arg(int(format.compression));
}

void inspectStreamHead(const swf::Tag &tag, Classification &result)
{
    const auto head = swf::decodeSoundStreamHead(tag);
    if (!head)
        result.problems << damage(tag, head.error());
    else if (!audioFormat(head->stream))
        addOnce(result.problems, unknownSoundFormat(head->stream));
}

void inspectDefineSound(const swf::Tag &tag, Classification &result)
{
    const auto sound = swf::decodeDefineSound(tag);
    if (!sound)
        result.problems << damage(tag, sound.error());
    else if (!audioFormat(sound->format))
        addOnce(result.problems, unknownSoundFormat(sound->format));
}

// Codec 0 stands for a stream from the network, which shows nothing; H.264 never plays from tags.
bool videoCodecPlays(swf::VideoCodec codec)
{
    // Just the codec of the result is looked at, so the size of 1 by 1 and the deblocking value
    // have no effect on the answer.
    return codec == swf::VideoCodec::None ||
           media::VideoFormat::fromSwf(int(codec), 1, 1, 0).codec != media::VideoCodec::None;
}

void inspectDefineVideo(const swf::Tag &tag, Classification &result)
{
    const auto video = swf::decodeDefineVideoStream(tag);
    if (!video)
        result.problems << damage(tag, video.error());
    else if (!videoCodecPlays(video->codec))
        addOnce(result.problems, QStringLiteral("video codec %1").arg(int(video->codec)));
}

// For tags that are accepted without doing anything. They still need a row in tagTable: without
// one, inspectTags would list them as unsupported.
void loadNothing(MovieBuilder &, const swf::Tag &) {}

// Sets the format for the blocks that follow: loadStreamBlock hands over bare data, so the head is
// where their format comes from.
void loadStreamHead(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto head = swf::decodeSoundStreamHead(tag);
    // The loaders return void, so returning the call to fail reports the tag and leaves in one
    // statement.
    if (!head)
        return builder.fail(tag, head.error().detail);
    const auto format = audioFormat(head->stream);
    if (!format)
        return builder.fail(tag, unknownSoundFormat(head->stream));
    builder.setStreamFormat(*format);
}

// A damaged block is left out: its frame is silent.
void loadStreamBlock(MovieBuilder &builder, const swf::Tag &tag)
{
    if (const auto block = swf::decodeSoundStreamBlock(tag))
        builder.addStreamBlock(block->data);
}

void loadDefineSound(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto sound = swf::decodeDefineSound(tag);
    if (!sound)
        return builder.fail(tag, sound.error().detail);
    // The format is worked out before the sound is defined, so a sound that cannot be played is
    // never entered under its id.
    const auto format = audioFormat(sound->format);
    if (!format)
        return builder.fail(tag, unknownSoundFormat(sound->format));
    builder.defineSound(sound->id, EventSound{*format, sound->data});
}

void loadStartSound(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto start = swf::decodeStartSound(tag);
    if (!start)
        return builder.fail(tag, start.error().detail);
    // A start without a sound id has nothing to refer to and is passed over without a failure.
    if (start->soundId)
        builder.addSoundStart(SoundStart{*start->soundId, start->info});
}

void loadDefineVideo(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto video = swf::decodeDefineVideoStream(tag);
    if (!video)
        return builder.fail(tag, video.error().detail);
    // The same test as in inspectDefineVideo. Codec None passes it, so such a stream is still
    // defined under its id.
    if (!videoCodecPlays(video->codec))
        return builder.fail(tag, QStringLiteral("video codec %1").arg(int(video->codec)));
    VideoStream stream;
    stream.format = media::VideoFormat::fromSwf(int(video->codec), video->width, video->height, video->deblocking);
    stream.smoothing = video->smoothing;
    builder.defineVideo(video->id, std::move(stream));
}

// A damaged frame is left out: the picture before it stays.
void loadVideoFrame(MovieBuilder &builder, const swf::Tag &tag)
{
    if (const auto frame = swf::decodeVideoFrame(tag))
        builder.addVideoFrame(frame->streamId, frame->frameNumber, frame->data);
}

void loadShowFrame(MovieBuilder &builder, const swf::Tag &) { builder.showFrame(); }

void loadDefinition(MovieBuilder &builder, const swf::Tag &tag) { builder.defineCharacter(tag); }

// Translates one placement tag into one display command. The fields are copied as decoded; filters
// and clip actions need a form of their own and are converted first, so the command is added when
// all of it is ready.
void loadPlacement(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto place = swf::decodePlaceObject(tag);
    if (!place)
        return builder.fail(tag, place.error().detail);
    // The kind is left at its default here; loadRemoval sets it to Remove.
    DisplayCommand command;
    Placement &placement = command.placement;
    placement.depth = place->depth;
    placement.modifies = place->move;
    placement.characterId = place->characterId;
    placement.matrix = place->matrix;
    placement.colorTransform = place->colorTransform;
    placement.ratio = place->ratio;
    placement.clipDepth = place->clipDepth;
    placement.name = place->name;
    placement.visible = place->visible;
    placement.blendMode = place->blendMode;
    // The pointer stays null when the tag has no filters and points to an empty list when the tag
    // has an empty one, so the two cases remain distinct.
    if (place->filters) {
        auto filters = std::make_shared<render::BitmapFilters>();
        for (const swf::Filter &filter : *place->filters) {
            // A filter that cannot be decoded is left out while the others keep their order; the
            // placement itself goes on.
            if (const auto parameters = swf::decodeFilter(filter))
                filters->push_back(*parameters);
        }
        placement.filters = std::move(filters);
    }
    if (place->hasClipActions()) {
        // The layout of clip actions depends on the version, so the builder must know it before
        // the first placement is loaded.
        auto handlers = parseClipActions(place->clipActions, builder.swfVersion());
        // Leaving here drops the whole placement, because the command is not added until the end.
        if (!handlers)
            return builder.fail(tag, QStringLiteral("damaged clip actions"));
        // The handlers are moved into a shared constant list, so copies of the placement refer to
        // one list and do not duplicate the bytecode.
        placement.clipActions = std::make_shared<const std::vector<ClipEventHandler>>(std::move(*handlers));
    }
    builder.addCommand(std::move(command));
}

void loadRemoval(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto remove = swf::decodeRemoveObject(tag);
    if (!remove)
        return builder.fail(tag, remove.error().detail);
    DisplayCommand command;
    command.kind = DisplayCommand::Kind::Remove;
    // A depth holds one object at a time, so the depth alone says what to remove.
    command.placement.depth = remove->depth;
    builder.addCommand(std::move(command));
}

// One that cannot be read leaves the machine its own limits.
void loadFileAttributes(MovieBuilder &builder, const swf::Tag &tag)
{
    if (const auto attributes = swf::decodeFileAttributes(tag))
        builder.setUsesNetwork(attributes->useNetwork);
}

// An unreadable tag is passed over without a failure and sets no limits.
void loadScriptLimits(MovieBuilder &builder, const swf::Tag &tag)
{
    if (const auto limits = swf::decodeScriptLimits(tag))
        builder.setScriptLimits(*limits);
}

void loadBackground(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto background = swf::decodeSetBackgroundColor(tag);
    if (!background)
        return builder.fail(tag, background.error().detail);
    // Built from three components, the colour is opaque.
    builder.setBackground(QColor(background->color.r, background->color.g, background->color.b));
}

void loadLabel(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto label = swf::decodeFrameLabel(tag);
    if (!label)
        return builder.fail(tag, label.error().detail);
    builder.addLabel(label->name);
}

// Scripts that only move the timeline run as plain frame actions; anything more goes to the script
// host whole.
void loadActions(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto action = swf::decodeDoAction(tag);
    // A failed decode of the tag becomes a failed list of records here, so the single check below
    // covers both errors.
    const auto records = action ? swf::decodeActionRecords(action->bytecode) : action.error();
    if (!records)
        return builder.fail(tag, records.error().detail);
    std::vector<FrameAction> actions;
    for (const swf::ActionRecord &record : *records) {
        // The first action without a row ends the translation. The frame actions collected until
        // then are dropped, because the host gets the complete bytecode: for Stop followed by a
        // Push, adding the Stop as well would run it twice.
        const ActionSupport *support = findActionSupport(record.rawCode());
        if (!support) {
            FrameAction script;
            script.kind = FrameAction::Kind::Script;
            script.code = action->bytecode.toByteArray();
            builder.addActions({script});
            return;
        }
        // A row without a kind, as End has, is accepted but does nothing.
        if (!support->kind)
            continue;
        FrameAction frameAction;
        frameAction.kind = *support->kind;
        // The tag counts frames from 0 and a frame action from 1: a stored 4 becomes frame 5. A
        // target that cannot be read becomes frame 1.
        if (frameAction.kind == FrameAction::Kind::GotoFrame)
            frameAction.frame = swf::gotoFrameTarget(record).value_or(0) + 1;
        // A label that cannot be read becomes an empty one; the action is kept.
        if (frameAction.kind == FrameAction::Kind::GotoLabel)
            frameAction.label = swf::gotoLabelTarget(record).value_or(QString());
        actions.push_back(frameAction);
    }
    builder.addActions(actions);
}

// These scripts are handed over as bytecode in every case, with no attempt to reduce them to frame
// actions as loadActions does.
void loadInitActions(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto action = swf::decodeDoInitAction(tag);
    if (!action)
        return builder.fail(tag, action.error().detail);
    builder.addInitActions(action->bytecode.toByteArray());
}

void loadButton(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto button = swf::decodeDefineButton(tag);
    if (!button)
        return builder.fail(tag, button.error().detail);
    ButtonData data;
    for (const swf::ButtonRecord &record : button->records) {
        // One record can show in several states, so they are combined as bits: a record for up and
        // over gives ButtonUp | ButtonOver.
        const quint8 states = quint8((record.up ? ButtonUp : 0) | (record.over ? ButtonOver : 0) |
                                     (record.down ? ButtonDown : 0) | (record.hitTest ? ButtonHit : 0));
        // A record whose character is not defined by now is left out, so the order of the tags
        // matters here.
        if (builder.isDefined(record.characterId))
            data.records.push_back({states, record.characterId, record.depth, record.matrix, record.colorTransform});
    }
    // DefineButton's one list of actions stores no conditions: it runs on release over the button.
    for (const swf::ButtonAction &action : button->actions)
        data.actions.push_back(
            {button->version == 1 ? quint16(OverDownToOverUp) : action.conditions, action.bytecode.toByteArray()});
    builder.defineButton(button->id, std::move(data));
}

// Sounds of a button defined before, that the movie defines too; others are left silent.
void loadButtonSound(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto sounds = swf::decodeDefineButtonSound(tag);
    if (!sounds)
        return builder.fail(tag, sounds.error().detail);
    // The button is changed in place through the iterator, which is why it must have been defined
    // by an earlier tag.
    const auto button = builder.buttons().find(sounds->buttonId);
    if (button == builder.buttons().end())
        return;
    // The index stands for the event that plays the sound, so it is kept as it is and a skipped
    // sound leaves its slot untouched. The button's own array needs at least as many slots as the
    // tag has sounds.
    for (std::size_t i = 0; i < sounds->sounds.size(); ++i) {
        const swf::ButtonSound &sound = sounds->sounds[i];
        if (builder.sounds().contains(sound.soundId))
            button->second.sounds[i] = {sound.soundId, sound.info};
    }
}

void loadExports(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto list = swf::decodeAssetList(tag);
    if (!list)
        return builder.fail(tag, list.error().detail);
    for (const swf::ExportedAsset &asset : list->assets)
        builder.exportSymbol(asset.name, asset.id);
}

// The decoded field is moved into the data whole. The values after it are starting points for
// properties the tag does not store in the form scripts use.
void loadEditText(MovieBuilder &builder, const swf::Tag &tag)
{
    auto field = swf::decodeDefineEditText(tag);
    if (!field)
        return builder.fail(tag, field.error().detail);
    EditTextData data;
    data.field = std::move(*field);
    // The tag has no flag of its own for the background, so a field with a border starts with one.
    data.background = data.field.border;
    // Scripts see this property as a word while the tag stores a yes or no, so a set flag becomes
    // "left".
    data.autoSize = data.field.autoSize ? QStringLiteral("left") : QStringLiteral("none");
    data.initialText = data.field.initialText.value_or(QString());
    builder.defineEditText(data.field.id, std::move(data));
}

// How a field is anti-aliased, for scripts to read: one byte of the kind and grid fitting, then the
// thickness and sharpness as floats.
void loadTextSettings(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto settings = swf::decodeCsmTextSettings(tag);
    // Nine bytes are read below: one at offset 0, then four each at offsets 1 and 5. Shorter
    // settings are passed over, and the field keeps the values it has.
    if (!settings || settings->settings.size() < 9)
        return;
    const auto field = builder.editTexts().find(settings->textId);
    if (field == builder.editTexts().end())
        return;
    constexpr const char *gridFits[] = {"none", "pixel", "subpixel"};
    const quint8 kind = quint8(settings->settings[0]);
    EditTextData &data = field->second;
    // The bits above the lowest six choose the kind. For 0x48, the shift by 6 gives 1, "advanced",
    // and (0x48 >> 3) & 7 gives 1, "pixel".
    data.antiAliasType = QString::fromLatin1(kind >> 6 ? "advanced" : "normal");
    // Three bits can hold up to 7 but there are three names, so larger values are held at 2 to
    // stay inside the array.
    data.gridFitType = QString::fromLatin1(gridFits[std::min((kind >> 3) & 7, 2)]);
    // The floats start at odd offsets; qFromLittleEndian reads from a plain byte pointer and does
    // not need them aligned.
    data.thickness = qFromLittleEndian<float>(settings->settings.data() + 1);
    data.sharpness = qFromLittleEndian<float>(settings->settings.data() + 5);
}

// Fonts draw static text; their names also pick the desktop face a text field is drawn with.
void loadFont(MovieBuilder &builder, const swf::Tag &tag)
{
    // The tag goes to the builder before it is decoded here, so a font that fails to decode below
    // is still handed over as a character.
    builder.defineCharacter(tag);
    const auto font = swf::decodeDefineFont(tag);
    // A font without a name gives nothing to pick a desktop face by, but it is still added below.
    if (font && !font->name.isEmpty())
        builder.nameFont(font->id, font->name, font->bold, font->italic);
    if (font)
        builder.addFont(*font);
}

void loadSprite(MovieBuilder &builder, const swf::Tag &tag)
{
    const auto sprite = swf::decodeDefineSprite(tag);
    if (!sprite)
        return builder.fail(tag, sprite.error().detail);
    // The sprite's tags are handed over undecoded, together with the id from its header.
    builder.defineSprite(sprite->id, tag.children);
}

using swf::TagCode;

// clang-format off
constexpr TagSupport tagTable[] = {
    {TagCode::End,                 loadNothing,    nullptr},
    {TagCode::ShowFrame,           loadShowFrame,  nullptr},
    {TagCode::PlaceObject,         loadPlacement,  inspectPlacement},
    {TagCode::PlaceObject2,        loadPlacement,  inspectPlacement},
    {TagCode::PlaceObject3,        loadPlacement,  inspectPlacement},
    {TagCode::RemoveObject,        loadRemoval,    inspectRecord<swf::decodeRemoveObject>},
    {TagCode::RemoveObject2,       loadRemoval,    inspectRecord<swf::decodeRemoveObject>},
    {TagCode::SetBackgroundColor,  loadBackground, inspectRecord<swf::decodeSetBackgroundColor>},
    {TagCode::ScriptLimits,        loadScriptLimits, nullptr},
    {TagCode::FrameLabel,          loadLabel,      inspectRecord<swf::decodeFrameLabel>},
    {TagCode::DoAction,            loadActions,    inspectActions},
    {TagCode::DoInitAction,        loadInitActions, inspectInitActions},
    {TagCode::DefineSprite,        loadSprite,     inspectSprite},
    {TagCode::ExportAssets,        loadExports,    inspectRecord<swf::decodeAssetList>},
    {TagCode::DefineButton,        loadButton,     inspectButton},
    {TagCode::DefineButton2,       loadButton,     inspectButton},
    // Button colours and sounds: the engine plays no event sounds yet.
    {TagCode::DefineButtonCxform,  loadNothing,    inspectRecord<swf::decodeDefineButtonCxform>},
    {TagCode::DefineButtonSound,   loadButtonSound,inspectRecord<swf::decodeDefineButtonSound>},
    {TagCode::DefineShape,         loadDefinition, inspectShape},
    {TagCode::DefineShape2,        loadDefinition, inspectShape},
    {TagCode::DefineShape3,        loadDefinition, inspectShape},
    {TagCode::DefineShape4,        loadDefinition, inspectShape},
    {TagCode::DefineMorphShape,    loadDefinition, inspectMorphShape},
    {TagCode::DefineMorphShape2,   loadDefinition, inspectMorphShape},
    {TagCode::DefineBitsLossless,  loadDefinition, inspectLossless},
    {TagCode::DefineBitsLossless2, loadDefinition, inspectLossless},
    {TagCode::DefineBits,          loadDefinition, inspectJpeg},
    {TagCode::DefineBitsJpeg2,     loadDefinition, inspectJpeg},
    {TagCode::DefineBitsJpeg3,     loadDefinition, inspectJpeg},
    {TagCode::DefineBitsJpeg4,     loadDefinition, inspectJpeg},
    {TagCode::JpegTables,          loadDefinition, nullptr},
    {TagCode::DefineFont,          loadDefinition, inspectRecord<swf::decodeDefineFont>},
    {TagCode::DefineFont2,         loadFont,       inspectRecord<swf::decodeDefineFont>},
    {TagCode::DefineFont3,         loadFont,       inspectRecord<swf::decodeDefineFont>},
    {TagCode::DefineEditText,      loadEditText,   inspectRecord<swf::decodeDefineEditText>},
    {TagCode::DefineFontInfo,      loadNothing,    nullptr},
    {TagCode::DefineFontInfo2,     loadNothing,    nullptr},
    {TagCode::DefineText,          loadDefinition, inspectRecord<swf::decodeDefineText>},
    {TagCode::DefineText2,         loadDefinition, inspectRecord<swf::decodeDefineText>},
    {TagCode::SoundStreamHead,     loadStreamHead, inspectStreamHead},
    {TagCode::SoundStreamHead2,    loadStreamHead, inspectStreamHead},
    {TagCode::SoundStreamBlock,    loadStreamBlock,nullptr},
    {TagCode::DefineSound,         loadDefineSound,inspectDefineSound},
    {TagCode::StartSound,          loadStartSound, inspectRecord<swf::decodeStartSound>},
    {TagCode::DefineVideoStream,   loadDefineVideo,inspectDefineVideo},
    {TagCode::VideoFrame,          loadVideoFrame, nullptr},
    // Carry nothing the picture depends on.
    {TagCode::FreeCharacter,       loadNothing,    nullptr},
    {TagCode::NameCharacter,       loadNothing,    nullptr},
    {TagCode::FileAttributes,      loadFileAttributes, nullptr},
    {TagCode::Metadata,            loadNothing,    nullptr},
    {TagCode::ProductInfo,         loadNothing,    nullptr},
    {TagCode::Protect,             loadNothing,    nullptr},
    {TagCode::EnableDebugger,      loadNothing,    nullptr},
    {TagCode::EnableDebugger2,     loadNothing,    nullptr},
    {TagCode::DebugId,             loadNothing,    nullptr},
    {TagCode::DefineFontAlignZones,loadNothing,    nullptr},
    {TagCode::DefineFontName,      loadNothing,    nullptr},
    {TagCode::CsmTextSettings,     loadTextSettings, nullptr},
    {TagCode::EnableTelemetry,     loadNothing,    nullptr},
    // Scenes and labels for ActionScript 3; ActionScript 2 goes by FrameLabel, so nothing is read of it.
    {TagCode::DefineSceneAndFrameLabelData, loadNothing, nullptr},
};

// The actions loadActions can carry out without the script host; a code missing here sends the
// whole script to it. A row without a kind is accepted and ignored. A new kind that takes an
// argument also needs loadActions to fill it in, as it does for the frame and the label.
constexpr ActionSupport actionTable[] = {
    {swf::ActionCode::End,       std::nullopt},
    {swf::ActionCode::Stop,      FrameAction::Kind::Stop},
    {swf::ActionCode::Play,      FrameAction::Kind::Play},
    {swf::ActionCode::GotoFrame, FrameAction::Kind::GotoFrame},
    {swf::ActionCode::GotoLabel, FrameAction::Kind::GotoLabel},
    {swf::ActionCode::NextFrame, FrameAction::Kind::NextFrame},
    {swf::ActionCode::PrevFrame, FrameAction::Kind::PrevFrame},
};

// What Flash 8 gives ActionScript 2 that the engine does not install, or installs doing nothing.
constexpr MissingBuiltin missingTable[] = {
    {"send", "LoadVars"}, {"sendAndLoad", "LoadVars"}, {"addRequestHeader", "LoadVars"},
    {"XMLSocket"}, {"send", "XML"}, {"sendAndLoad", "XML"}, {"addRequestHeader", "XML"},
    {"NetConnection"}, {"NetStream"}, {"getRemote", "SharedObject"}, {"LocalConnection"},
    {"Camera"}, {"Microphone"},
    {"setPan", "Sound"}, {"setTransform", "Sound"}, {"getTransform", "Sound"}, {"id3", "Sound"},
    {"onID3", "Sound"}, {"checkPolicyFile", "Sound"}, {"onHTTPStatus", "LoadVars"}, {"onHTTPStatus", "XML"},
    {"__resolve"}, {"isAccessible", "Key"}, {"onMouseWheel", "Mouse"},
    {"FileReference", "flash.net"}, {"FileReferenceList", "flash.net"},
    {"TextSnapshot"}, {"ContextMenuItem"},
    {"PrintJob"}, {"AsBroadcaster"}, {"CustomActions"},
    {"getVersion"}, {"showRedrawRegions"}, {"MMExecute"},
    {"setMask", "MovieClip"}, {"attachAudio", "MovieClip"},
    {"getSWFVersion", "MovieClip"},
    {"getTextSnapshot", "MovieClip"}, {"getRect", "MovieClip"}, {"scrollRect", "MovieClip"},
    {"scale9Grid", "MovieClip"}, {"opaqueBackground", "MovieClip"}, {"hitArea", "MovieClip"},
    {"getFontList", "TextField"}, {"StyleSheet", "TextField"}, {"styleSheet", "TextField"},
    {"onScroller", "TextField"},
    {"applyFilter", "BitmapData"}, {"generateFilterRect", "BitmapData"},
    {"DisplacementMapFilter", "flash.filters"}, {"GradientBevelFilter", "flash.filters"},
    {"GradientGlowFilter", "flash.filters"},
    {"TextRenderer", "flash.text"},
};
// clang-format on

// The name scripts give the owner: a package by its last part, as they reach it member by member.
QString ownerName(const MissingBuiltin &builtin) { return QString::fromLatin1(builtin.owner).section(u'.', -1); }

} // namespace

// The span refers to a constant table that lasts as long as the program, so callers may keep it.
std::span<const MissingBuiltin> missingBuiltins() { return missingTable; }

bool isLevelTarget(const QString &target)
{
    // Case is ignored here, so "_LEVEL1" counts as well.
    if (!target.startsWith(QLatin1String("_level"), Qt::CaseInsensitive))
        return false;
    // The 6 is the length of "_level". "_level0" and "_level12" pass and "_level2x" does not; a
    // bare "_level" passes too, since all_of is true for an empty range.
    return std::all_of(target.begin() + 6, target.end(), [](QChar c) { return c.isDigit(); });
}

// Looks a name up without its owner, so the answer means that some builtin of that name is
// missing, not that one on a particular object is. An unknown name gives a null pointer.
const MissingBuiltin *findMissingBuiltin(const QString &name)
{
    // Built on the first call and kept. The pointers stay valid because they refer to rows of the
    // constant table.
    static const QHash<QString, const MissingBuiltin *> byName = [] {
        QHash<QString, const MissingBuiltin *> rows;
        for (const MissingBuiltin &builtin : missingTable) {
            // Several owners can share a name, and the first row wins: "send" leads to the row for
            // LoadVars, not the one for XML.
            if (!rows.contains(QString::fromLatin1(builtin.name)))
                rows.insert(QString::fromLatin1(builtin.name), &builtin);
        }
        return rows;
    }();
    return byName.value(name);
}

// With an owner the name is qualified, as in "LoadVars.send"; a row without one, such as Camera,
// gives the bare name.
QString builtinName(const MissingBuiltin &builtin)
{
    const QString name = QString::fromLatin1(builtin.name);
    return builtin.owner ? QString::fromLatin1(builtin.owner) + u'.' + name : name;
}

// The one way from a tag code to its behaviour. A null result means that the tag has no row, which
// inspectTags treats as unsupported; a tag that is merely ignored has a row with loadNothing.
const TagSupport *findTagSupport(quint16 rawCode)
{
    const auto found = std::find_if(std::begin(tagTable), std::end(tagTable),
                                    [rawCode](const TagSupport &row) { return quint16(row.code) == rawCode; });
    return found == std::end(tagTable) ? nullptr : found;
}

std::span<const ActionSupport> actionSupport() { return actionTable; }

// A null result tells loadActions to hand the script to the host; it does not mean that the action
// is unsupported.
const ActionSupport *findActionSupport(quint8 rawCode)
{
    const auto found = std::find_if(std::begin(actionTable), std::end(actionTable),
                                    [rawCode](const ActionSupport &row) { return quint8(row.code) == rawCode; });
    return found == std::end(actionTable) ? nullptr : found;
}

// Gathers everything found in the movie and does not stop at the first problem: even an
// ActionScript 3 movie has its tags walked.
Classification classify(const swf::Movie &movie)
{
    Classification result;
    // Set before the walk, so the stage size is in place when the tags are counted.
    result.budget.setStageSize(movie.header.stage.width(), movie.header.stage.height());
    if (swf::usesActionScript3(movie))
        result.problems << QStringLiteral("ActionScript 3");
    inspectTags(movie.tags, result);
    // Runs after the walk, when the names of all scripts are known. An owned builtin counts if its
    // name and its owner's both occur anywhere in the movie, not necessarily together:
    // "FileReference" of "flash.net" needs "FileReference" and "net". This goes by names alone, so
    // a script that uses them for something else matches too.
    for (const MissingBuiltin &builtin : missingTable) {
        if (result.scriptNames.contains(QString::fromLatin1(builtin.name)) &&
            (!builtin.owner || result.scriptNames.contains(ownerName(builtin))))
            addOnce(result.unsupportedBuiltins, builtinName(builtin));
    }
    // Asked for after the walk, because the budget's totals are complete only then.
    result.problems << result.budget.excesses();
    // The limit is 65536 bytes for all scripts together: a movie with exactly that many passes,
    // and one byte more is reported.
    if (result.bytecodeSize > largestScriptProgram)
        addOnce(result.problems,
                QStringLiteral("a large ActionScript program (%1 bytes of actions)").arg(result.bytecodeSize));
    return result;
}

} // namespace playback
