#pragma once

#include <QImage>
#include <QPoint>

namespace testsupport {

// The largest difference of one colour channel between two pictures of the same size and where it
// is first found, and how many pixels differ by more than `tolerance`.
struct PictureDifference
{
    int largest = 0;
    QPoint where;
    int outliers = 0;
};

PictureDifference comparePictures(const QImage &a, const QImage &b, int tolerance);

} // namespace testsupport
