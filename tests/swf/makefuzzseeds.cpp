// Writes the fixture movies into a folder as the seed corpus of the swf fuzz target.

#include "tests/swf/fixtures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    // The program name plus one folder make 2. Wrong usage returns 2, a failed write 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_swf_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    struct Seed
    {
        const char *name;
        QByteArray bytes;
    };
    // The six movies are built before the first file is opened.
    const Seed seeds[] = {
        {"recording-fws.swf", swffixtures::recording(swf::Compression::None)},
        {"recording-cws.swf", swffixtures::recording(swf::Compression::Zlib)},
        {"recording-zws.swf", swffixtures::recording(swf::Compression::Lzma)},
        {"every-record-fws.swf", swffixtures::everyRecord(swf::Compression::None)},
        {"every-record-cws.swf", swffixtures::everyRecord(swf::Compression::Zlib)},
        {"every-record-zws.swf", swffixtures::everyRecord(swf::Compression::Lzma)},
    };
    for (const Seed &seed : seeds) {
        QFile file(folder.filePath(QLatin1String(seed.name)));
        // A short write counts as a failure too, hence the comparison with the full size. The
        // folder is not created here, so a missing one fails at open. The first failure ends the
        // run and leaves the files already written.
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.bytes) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
