#pragma once

#include "swf/basictypes.h"
#include "swf/filter.h"
#include "swf/result.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace swf {

struct Tag;

enum class BlendMode : quint8 {
    Normal = 0, // 0 and 1 both mean normal
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

// PlaceObject, PlaceObject2 and PlaceObject3. Fields the tag does not carry stay empty.
struct PlaceObject
{
    int version = 1; // 1-3
    quint16 depth = 0;
    bool move = false; // modify the character at `depth` (with characterId: replace it)
    std::optional<quint16> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<quint16> ratio;
    std::optional<QString> name;
    std::optional<quint16> clipDepth;
    std::optional<QString> className; // version 3
    bool hasImage = false;
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blendMode;
    std::optional<bool> cacheAsBitmap;
    std::optional<bool> visible;
    std::optional<Rgba> backgroundColor;
    QByteArrayView clipActions; // empty when the tag has none: the raw CLIPACTIONS record

    bool hasClipActions() const { return !clipActions.isEmpty(); }
    // Filters or a blend mode other than normal.
    bool usesFiltersOrBlending() const;
};

Result<PlaceObject> decodePlaceObject(const Tag &tag); // PlaceObject, PlaceObject2, PlaceObject3

// RemoveObject (with the character id) and RemoveObject2.
struct RemoveObject
{
    int version = 1;
    std::optional<quint16> characterId;
    quint16 depth = 0;
};

Result<RemoveObject> decodeRemoveObject(const Tag &tag);

} // namespace swf
