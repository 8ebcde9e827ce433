// Prints, for requests raced by a thread that keeps exchanging a file of the movie folder with a
// link out of it, how many responses carried the outside file and how long a response took: when
// the checked file is opened again by its name, and when it is read from the file opened and
// checked (what the player serves).
//
//   bench_servedfile [requests]        (default 3000)

#include "player/ruffle/schemerequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

struct Figures
{
    int leaked = 0;
    int inside = 0;
    double microsecondsPerRequest = 0;
};

using Open = std::function<std::unique_ptr<QIODevice>(const player::ServedFile &)>;

std::unique_ptr<QIODevice> openByName(const player::ServedFile &file)
{
    if (file.source == player::ServedFile::Source::Refused)
        return {};
    auto content = std::make_unique<QFile>(file.path);
    if (!content->open(QIODevice::ReadOnly))
        return {};
    return content;
}

Figures race(const QString &root, int requests, const Open &open)
{
    const QByteArray inPlace = QFile::encodeName(root + QStringLiteral("/curso/carrera.txt"));
    const QByteArray link = inPlace + ".enlace";
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, inPlace.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE);
    });
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < requests; ++i) {
        const std::unique_ptr<QIODevice> content = open(player::resolveRequest(
            QUrl(QStringLiteral("zafrel://app/movie/carrera.txt")), QString(), root + QStringLiteral("/curso")));
        const QByteArray bytes = content ? content->readAll() : QByteArray();
        figures.leaked += bytes.contains("SECRETO");
        figures.inside += bytes == "dentro";
    }
    figures.microsecondsPerRequest = double(clock.nsecsElapsed()) / 1000.0 / requests;
    stop = true;
    swapper.join();
    return figures;
}

bool write(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int requests = argc > 1 ? std::max(1, atoi(argv[1])) : 3000;
    QTemporaryDir root;
    if (!QDir(root.path()).mkpath(QStringLiteral("curso")) ||
        !write(root.filePath(QStringLiteral("curso/carrera.txt")), "dentro") ||
        !write(root.filePath(QStringLiteral("secreto.txt")), "SECRETO") ||
        !QFile::link(root.filePath(QStringLiteral("secreto.txt")),
                     root.filePath(QStringLiteral("curso/carrera.txt.enlace")))) {
        std::fprintf(stderr, "cannot lay out the folders\n");
        return 1;
    }
    const struct
    {
        const char *name;
        Open open;
    } ways[] = {
        {"opened again by name", openByName},
        {"read from the checked open file", player::openServedFile},
    };
    std::printf("%-34s %10s %10s %12s\n", "", "outside", "inside", "us/request");
    for (const auto &way : ways) {
        const Figures figures = race(root.path(), requests, way.open);
        std::printf("%-34s %10d %10d %12.1f\n", way.name, figures.leaked, figures.inside,
                    figures.microsecondsPerRequest);
    }
    return 0;
}
