// pngdiff EXPECTED ACTUAL TOLERANCE: compares two pictures channel by channel (red, green, blue
// and alpha, unpremultiplied) and prints "outliers N max M": how many channel values differ by more
// than TOLERANCE, and the largest difference. Exit 0 when compared, 2 when a picture cannot be read
// or the sizes differ (the line then says why).

#include <QCoreApplication>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    bool toleranceValid = false;
    const int tolerance = arguments.size() == 4 ? arguments[3].toInt(&toleranceValid) : -1;
    if (!toleranceValid || tolerance < 0 || tolerance > 255) {
        out << "usage: pngdiff EXPECTED.png ACTUAL.png TOLERANCE(0-255)" << Qt::endl;
        return 2;
    }
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i].load(arguments[1 + i])) {
            out << "cannot read " << arguments[1 + i] << Qt::endl;
            return 2;
        }
        pictures[i] = pictures[i].convertToFormat(QImage::Format_RGBA8888);
    }
    if (pictures[0].size() != pictures[1].size()) {
        out << "size " << pictures[1].width() << "x" << pictures[1].height() << ", expected " << pictures[0].width()
            << "x" << pictures[0].height() << Qt::endl;
        return 2;
    }
    qint64 outliers = 0;
    int largest = 0;
    const qsizetype rowBytes = qsizetype(pictures[0].width()) * 4;
    for (int y = 0; y < pictures[0].height(); ++y) {
        const uchar *expected = pictures[0].constScanLine(y);
        const uchar *actual = pictures[1].constScanLine(y);
        for (qsizetype i = 0; i < rowBytes; ++i) {
            const int difference = std::abs(int(expected[i]) - int(actual[i]));
            largest = std::max(largest, difference);
            outliers += difference > tolerance;
        }
    }
    out << "outliers " << outliers << " max " << largest << Qt::endl;
    return 0;
}
