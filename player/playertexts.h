#pragma once

#include <QString>

// The player's own texts built at run time, read from the string table.
namespace player::strings {

QString designCaption();         // the window's title before a movie is given
QString engineFilesMissing();    // the engine folder, the missing file names
QString engineNotStarting();     // no argument
QString movieNotResponding();    // no argument; shown inside the player
QString movieUnreadable();       // the movie's file name; shown inside the player
QString movieDamaged();          // the movie's file name; shown inside the player
QString playerFailed();          // no argument; shown in the player's place when its engine dies
QString settingsInvalid();       // what is wrong with the stored settings
QString settingsSignature();     // no argument
QString settingsFormat();        // the value found
QString settingsTruncated();     // the offset where the block ends early
QString settingsCountPastEnd();  // the value's number
QString settingsUnterminated();  // the value's number
QString settingsUnknownType();   // the value's number, the type found
QString settingsTrailingBytes(); // how many bytes are left over

// Shown over the native player's picture when the movie's scripts stopped it.
QString scriptTooSlow(); // no argument
QString scriptDamaged(); // no argument

// The native player's menu, as Flash's gave it to a viewer.
QString menuPlay();
QString menuRewind();
QString menuForward();
QString menuBack();
QString menuQuality();
QString menuQualityHigh();
QString menuQualityMedium();
QString menuQualityLow();

} // namespace player::strings
