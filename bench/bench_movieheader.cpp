// Prints, for every movie of the corpus and for three broken movies made here, what the header
// check makes of it and how long it takes beside the time to read the file, and the highest
// compression ratio among the real movies, the figure the check's ratio cap is set against.
//
//   bench_movieheader [corpus folder]        (default: the shared corpus beside the worktree)

#include "player/ruffle/movieheader.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <zlib.h>

#include <cstdio>

namespace {

const char *faultName(player::MovieFault fault)
{
    switch (fault) {
    case player::MovieFault::None:
        return "playable";
    case player::MovieFault::NotAMovie:
        return "not a movie";
    case player::MovieFault::ShorterThanFirstTag:
        return "shorter than its first tag";
    case player::MovieFault::NoFirstFrame:
        return "no whole first frame";
    case player::MovieFault::LengthBeyondBody:
        return "length beyond its body";
    }
    return "?";
}

void report(const QString &name, const QByteArray &file, double &highestRatio)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray copy(file.constData(), file.size());
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    const player::MovieCheck check =
        player::checkMovieHeader(reinterpret_cast<const std::uint8_t *>(copy.constData()), size_t(copy.size()));
    const double checkMs = double(clock.nsecsElapsed()) / 1e6;
    double ratio = 1;
    if (check.fault == player::MovieFault::None && check.header.compression != 'F')
        ratio = double(check.header.bodyLength) / double(file.size());
    if (check.fault == player::MovieFault::None)
        highestRatio = std::max(highestRatio, ratio);
    std::printf("%-58s %c %10lld %7.2f %9.2f %9.3f  %s\n", qPrintable(name.left(58)),
                check.header.compression ? check.header.compression : '-', qint64(file.size()), ratio, checkMs, readMs,
                faultName(check.fault));
}

QByteArray zlibBomb()
{
    const QByteArray zeros(256 << 20, '\0');
    uLongf size = compressBound(uLong(zeros.size()));
    QByteArray body(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(body.data()), &size, reinterpret_cast<const Bytef *>(zeros.constData()),
              uLong(zeros.size()), 9);
    body.truncate(qsizetype(size));
    // Claims only a megabyte, so that the check has to inflate to find out.
    return QByteArray("CWS\x0a\x00\x00\x10\x00", 8) + body;
}

} // namespace

int main(int argc, char **argv)
{
    const QDir corpus(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZAFREL_CORPUS_DIR));
    std::printf("%-58s %c %10s %7s %9s %9s  %s\n", "movie", 'c', "bytes", "ratio", "check ms", "copy ms", "verdict");
    double highestRatio = 0;
    QByteArray sample;
    for (const QString &name : corpus.entryList({QStringLiteral("*.swf")}, QDir::Files)) {
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (sample.isEmpty() && bytes.startsWith("FWS") && bytes.size() > 100000)
            sample = bytes;
        report(name, bytes, highestRatio);
    }
    std::printf("highest compression ratio of a real movie: %.2f (the check refuses above 100)\n", highestRatio);
    double ignored = 0;
    if (!sample.isEmpty()) {
        report(QStringLiteral("(made) a real movie cut to 100 bytes"), sample.left(100), ignored);
        report(QStringLiteral("(made) a real movie claiming 4 GiB"),
               sample.left(4) + QByteArray("\xff\xff\xff\xff", 4) + sample.mid(8), ignored);
    }
    report(QStringLiteral("(made) 256 MiB of zeros claiming 1 MiB"), zlibBomb(), ignored);
    return 0;
}
