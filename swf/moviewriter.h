#pragma once

#include "swf/basictypes.h"
#include "swf/bitmap.h"
#include "swf/movie.h"
#include "swf/placeobject.h"
#include "swf/shape.h"
#include "swf/sound.h"
#include "swf/tagcode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace swf {

// A filter's parameters as PlaceObject3 stores them, for a Filter of the same kind.
QByteArray filterParameterBytes(const FilterParameters &filter);

// A movie written tag by tag: the header, compression, and the tags of the records that test
// movies, tools and the frame stepper make, encoded from the same plain values the readers give.
class MovieWriter final
{
public:
    explicit MovieWriter(quint8 version = 10, Rect stage = {0, 640 * 20, 0, 480 * 20}, quint16 frameRate8_8 = 15 * 256);

    // Any tag, known or not; a long header on request or when the body needs it.
    MovieWriter &tag(quint16 code, QByteArrayView body, bool longHeader = false);
    MovieWriter &tag(TagCode code, QByteArrayView body, bool longHeader = false)
    {
        return tag(quint16(code), body, longHeader);
    }
    MovieWriter &showFrame() { return tag(TagCode::ShowFrame, {}); }
    MovieWriter &end() { return tag(TagCode::End, {}); }
    MovieWriter &setBackgroundColor(const Rgba &color);
    MovieWriter &fileAttributes(quint32 flags);
    MovieWriter &frameLabel(const QString &name, bool namedAnchor = false);
    // DefineShape 1-4 after shape.version; DefineShape4 writes edgeBounds and the stroke flags.
    MovieWriter &defineShape(const DefineShape &shape);
    // `pixels` uncompressed: for format 3 the colour table, then rows padded to 32 bits.
    MovieWriter &defineBitsLossless(const DefineBitsLossless &bitmap, QByteArrayView pixels);
    // PlaceObject (version 1), PlaceObject2 or PlaceObject3 from the fields that are set.
    MovieWriter &placeObject(const PlaceObject &place);
    MovieWriter &removeObject(quint16 characterId, quint16 depth);
    MovieWriter &removeObject2(quint16 depth);
    MovieWriter &doAction(QByteArrayView bytecode);
    // SoundStreamHead or SoundStreamHead2 after head.version; the latency only when it is set.
    MovieWriter &soundStreamHead(const SoundStreamHead &head);
    MovieWriter &soundStreamBlock(QByteArrayView data);
    MovieWriter &defineSound(const DefineSound &sound);
    // StartSound by id, or StartSound2 by class name when there is no id.
    MovieWriter &startSound(const StartSound &start);
    // A sprite whose tags are those of `timeline` (an End is added when it has none).
    MovieWriter &defineSprite(quint16 id, quint16 frameCount, const MovieWriter &timeline);

    // Overrides for movies whose header lies.
    MovieWriter &declareFrameCount(quint16 frames);
    MovieWriter &declareLength(quint32 length);

    int frameCount() const { return m_frames; }
    QByteArray tagStream() const { return m_tags; }
    // The whole movie, with an End tag added when the stream has none.
    QByteArray movie(Compression compression = Compression::None) const;

private:
    quint8 m_version;
    Rect m_stage;
    quint16 m_frameRate;
    QByteArray m_tags;
    int m_frames = 0;
    bool m_ended = false;
    std::optional<quint16> m_declaredFrames;
    std::optional<quint32> m_declaredLength;
};

} // namespace swf
