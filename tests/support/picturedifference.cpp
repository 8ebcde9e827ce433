/*
 * Compares two pictures pixel by pixel, taking the largest gap among red, green and blue as the
 * pixel's difference; alpha plays no part.
 */
#include "tests/support/picturedifference.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

PictureDifference comparePictures(const QImage &a, const QImage &b, int tolerance)
{
    PictureDifference result;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            // Strictly greater, so the first of equal maxima keeps its place. A pixel with gaps 2,
            // 0 and 5 counts as 5, and is no outlier at tolerance 5.
            if (d > result.largest) {
                result.largest = d;
                result.where = {column, row};
            }
            result.outliers += d > tolerance ? 1 : 0;
        }
    }
    return result;
}

} // namespace testsupport
