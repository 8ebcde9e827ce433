/*
 * Checks how the path of a helper program is chosen from the launcher's folder, an installed
 * folder given relative to it, and the program's name. Each test builds a small tree in its own
 * temporary folder, asks for the path of "engine" and compares it with the place expected. The
 * folder beside the launcher comes first, then the installed one.
 */
#include "base/helperprograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes an executable file at `path` inside `root`, its folders too.
void makeProgram(const QString &root, const QString &path)
{
    const QString full = root + QLatin1Char('/') + path;
    // The folders have to exist first, as opening a file for writing doesn't create them.
    QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The execute bit is what makes this file count as a program; the permissions it already has
    // are kept.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

} // namespace

class TestHelperPrograms : public QObject
{
    Q_OBJECT

private slots:
    void findsTheHelper_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("installedFolder");
        QTest::addColumn<QString>("expected");

        // The course folder is prefix/lib/course, the helpers' folder prefix/libexec/course.
        QTest::newRow("build tree: beside the launcher") << QStringList{"lib/course/engine"} << "../../libexec/course"
                                                         << "lib/course/engine";
        // From lib/course, two steps up lead to the root, so ../../libexec/course names
        // libexec/course there.
        QTest::newRow("installed tree") << QStringList{"libexec/course/engine"} << "../../libexec/course"
                                        << "libexec/course/engine";
        QTest::newRow("beside wins over installed")
            << QStringList{"lib/course/engine", "libexec/course/engine"} << "../../libexec/course"
            << "lib/course/engine";
        // With no helper in either place the result is still a path, the one beside the launcher,
        // and not an empty string.
        QTest::newRow("missing everywhere: named beside") << QStringList{} << "../../libexec/course"
                                                          << "lib/course/engine";
        // The helper does exist under libexec here, but with an empty installed folder it is not
        // looked for there.
        QTest::newRow("no installed folder") << QStringList{"libexec/course/engine"} << ""
                                             << "lib/course/engine";
    }

    void findsTheHelper()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, installedFolder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // The launcher's folder is made for every row, since some rows put no file in it.
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("lib/course"))));
        for (const QString &path : present)
            makeProgram(root.path(), path);
        QCOMPARE(helperprograms::pathFrom(root.filePath(QStringLiteral("lib/course")), installedFolder,
                                          QStringLiteral("engine")),
                 root.filePath(expected));
    }

    void aFileThatIsNotAProgramIsPassedOver()
    {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("lib/course"))));
        // The file has the right name in the preferred place but no execute bit, so the search
        // must go on to the installed folder.
        QFile plain(root.filePath(QStringLiteral("lib/course/engine")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        makeProgram(root.path(), QStringLiteral("libexec/course/engine"));
        QCOMPARE(helperprograms::pathFrom(root.filePath(QStringLiteral("lib/course")),
                                          QStringLiteral("../../libexec/course"), QStringLiteral("engine")),
                 root.filePath(QStringLiteral("libexec/course/engine")));
    }

    void anUnknownProgramFolderGivesNothing()
    {
        // An empty launcher folder leaves nothing to resolve the relative folder against, and the
        // answer is empty.
        QVERIFY(helperprograms::pathFrom(QString(), QStringLiteral("../../libexec/course"), QStringLiteral("engine"))
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHelperPrograms)
#include "tst_helperprograms.moc"
