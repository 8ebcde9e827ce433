#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// What the sample course content holds and how each piece looks: one short movie per distinct
// video file of the catalogue and the two PDF documents, so every link of the launcher works.
namespace samplecontent {

struct Item
{
    QString fileName; // exactly as the catalogue names it
    QString caption;  // of the first link that opens the file
    QString place;    // where that link stands: the page and, in the complete course, the section
    QSize frameSize;  // movies only
};

QList<Item> movies();
QList<Item> documents();

// A movie runs this long and shows its progress in a bar that fills from the left.
inline constexpr double movieSeconds = 4.5;
inline constexpr int framesPerSecond = 15;

// The still picture of a movie: its caption, where the lesson stands and the empty progress track.
QImage titleCard(const Item &movie);
// The progress bar's picture: twice the track's width, the filled bar on the left half and the
// empty track on the right, so that sliding a track-wide window over it fills the bar.
QImage progressStrip();
// Where the track lies on a card of the given size.
QRect progressTrack(const QSize &frameSize);

// A movie's timeline plays in a loop unless the movie says otherwise; a lesson plays once and stays
// on its last picture. Puts a stop action into the last frame of an uncompressed SWF, or returns an
// empty array when the data is not one.
QByteArray stoppingAtTheEnd(const QByteArray &swf);

// Writes a one-page PDF with the document's caption as title and a note that it is sample content.
bool writeDocument(const QString &path, const Item &document);

} // namespace samplecontent
