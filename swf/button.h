#pragma once

#include "swf/basictypes.h"
#include "swf/placeobject.h"
#include "swf/result.h"
#include "swf/sound.h"

#include <QByteArrayView>

#include <array>
#include <optional>
#include <vector>

namespace swf {

struct Tag;

struct ButtonRecord
{
    bool up = false;
    bool over = false;
    bool down = false;
    bool hitTest = false;
    quint16 characterId = 0;
    quint16 depth = 0;
    Matrix matrix;
    ColorTransform colorTransform; // DefineButton2
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blendMode;
};

// BUTTONCONDACTION: the conditions as stored (bits from the format, key code in bits 9-15) and the
// actions' bytecode. DefineButton has one with conditions 0 (on release).
struct ButtonAction
{
    quint16 conditions = 0;
    QByteArrayView bytecode;
};

struct DefineButton
{
    quint16 id = 0;
    int version = 1;
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonAction> actions;
};
Result<DefineButton> decodeDefineButton(const Tag &tag); // DefineButton, DefineButton2

struct ButtonSound
{
    quint16 soundId = 0; // 0: none
    SoundInfo info;
};

struct DefineButtonSound
{
    quint16 buttonId = 0;
    std::array<ButtonSound, 4> sounds; // over-up to idle, idle to over-up, over-up to over-down, back
};
Result<DefineButtonSound> decodeDefineButtonSound(const Tag &tag);

struct DefineButtonCxform
{
    quint16 buttonId = 0;
    ColorTransform colorTransform;               // the first
    std::vector<ColorTransform> colorTransforms; // all of them: they apply to the button's characters in turn
};
Result<DefineButtonCxform> decodeDefineButtonCxform(const Tag &tag);

} // namespace swf
