#pragma once

#include <QImage>

namespace testsupport {

// The largest difference of one colour channel between two pictures of the same size, and how many
// pixels differ by more than `tolerance`.
struct PictureDifference
{
    int largest = 0;
    int outliers = 0;
};

PictureDifference comparePictures(const QImage &a, const QImage &b, int tolerance);

} // namespace testsupport
