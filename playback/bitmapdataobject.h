#pragma once

#include "avm1/object.h"
#include "render/scriptbitmap.h"

#include <memory>

namespace playback {

// A flash.display.BitmapData. The pixels are shared with the display objects that show them; none
// once disposed, or when the size given was not one Flash accepts.
class BitmapDataObject final : public avm1::Object
{
public:
    explicit BitmapDataObject(avm1::Object *prototype) : Object(prototype) {}
    std::shared_ptr<render::ScriptBitmap> pixels;
    qsizetype heldBytes() const override { return pixels ? pixels->byteSize() : 0; }
};

inline BitmapDataObject *asBitmapData(const avm1::Value &value)
{
    return dynamic_cast<BitmapDataObject *>(value.object());
}
inline render::ScriptBitmap *livePixels(const avm1::Value &value)
{
    BitmapDataObject *object = asBitmapData(value);
    return object ? object->pixels.get() : nullptr;
}

// Flash's size limits: 2880 pixels a side up to SWF 9, then 8191 and 16 777 215 pixels in all.
bool isBitmapSizeValid(int swfVersion, quint32 width, quint32 height);

} // namespace playback
