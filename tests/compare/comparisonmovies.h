#pragma once

#include <QByteArray>

// Movies for comparing our engine with Ruffle, one feature each, written with the SWF writer on a
// 160 × 120 pixel stage of a pale background. Each is drawn so that a difference points at one thing.
namespace comparison {

// Lossless tiles placed 1:1, as screen recorders write them.
QByteArray rgb15Tiles();
QByteArray rgb24Tiles();
// An RGB and an RGBA colour table; translucent: one entry of the RGBA table half transparent.
QByteArray colorMappedTiles(bool translucent);
// Premultiplied ARGB, opaque or partly transparent over the background.
QByteArray premultipliedArgbTiles(bool translucent);
QByteArray sharedEdgeTiles(); // 2, 3 and 4 tiles in one DefineShape3, inner edges with fill0 and fill1
QByteArray recording();       // tiles of 64 and 16 pixels arriving frame by frame, some frames none

QByteArray solidFills();
QByteArray linearGradients();    // pad, reflect and repeat
QByteArray radialGradients();    // plain and focal, pad and reflect
QByteArray bitmapFills();        // clipped and repeating, smoothed and not, scaled and turned
QByteArray lineStyles();         // LINESTYLE2 caps and joins in a DefineShape4
QByteArray zeroHeightHairline(); // a horizontal hairline in a shape whose bounds have no height
QByteArray colorTransforms();    // multipliers with add terms on tiles and on a solid fill
QByteArray clipMasks();          // a rectangular and a round mask over tiles
QByteArray nestedMasks();        // a sprite with a mask of its own under a mask of the stage
QByteArray morphShape();         // frames at ratios 0, 1/4, 1/2 and 1
QByteArray staticText();         // one line in a DefineFont2 and one in a DefineFont3
QByteArray sprite();             // a sprite of three frames in a movie of seven
QByteArray stoppedMovie();       // stop() on its second frame of four
QByteArray loopingMovie();       // three frames, no stop()

// Four tiles of 20 pixels in a row: the stage fitted into an odd size puts their edges on half pixels.
QByteArray abuttingTiles();

} // namespace comparison
