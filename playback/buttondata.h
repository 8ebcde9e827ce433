#pragma once

#include "swf/basictypes.h"
#include "swf/sound.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace playback {

// The states a button record shows in, as the format's bits.
enum ButtonStateBit : quint8 {
    ButtonUp = 0x1,
    ButtonOver = 0x2,
    ButtonDown = 0x4,
    ButtonHit = 0x8,
};

struct ButtonRecordData
{
    quint8 states = 0;
    quint16 characterId = 0;
    quint16 depth = 0;
    swf::Matrix matrix;
    swf::ColorTransform colorTransform;
};

// BUTTONCONDACTION conditions: the format's bits, the key code in bits 9-15.
enum ButtonCondition : quint16 {
    IdleToOverUp = 0x0001,
    OverUpToIdle = 0x0002,
    OverUpToOverDown = 0x0004,
    OverDownToOverUp = 0x0008,
    OverDownToOutDown = 0x0010,
    OutDownToOverDown = 0x0020,
    OutDownToIdle = 0x0040,
    IdleToOverDown = 0x0080,
    OverDownToIdle = 0x0100,
};

struct ButtonActionData
{
    quint16 conditions = 0;
    QByteArray code;
    int keyCode() const { return conditions >> 9; }
};

// A sound DefineButtonSound gives a state change; sound 0 is none.
struct ButtonSoundData
{
    quint16 soundId = 0;
    swf::SoundInfo info;
};

// A DefineButton or DefineButton2, decoded once at load, with its DefineButtonSound.
struct ButtonData
{
    std::vector<ButtonRecordData> records;
    std::vector<ButtonActionData> actions;
    // For the changes over-up to idle, idle to over-up, over-up to over-down and over-down to over-up.
    std::array<ButtonSoundData, 4> sounds;
};

} // namespace playback
