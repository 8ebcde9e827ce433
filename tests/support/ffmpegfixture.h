#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Makes fixture files with the ffmpeg command in a temporary folder of its own.
class FfmpegFixture final
{
public:
    FfmpegFixture();
    Q_DISABLE_COPY_MOVE(FfmpegFixture)

    // False when ffmpeg is not installed: the test then skips.
    bool available() const { return !m_program.isEmpty() && m_folder.isValid(); }

    // Runs ffmpeg with `arguments` (after -y and quiet logging), writing `fileName` in the folder;
    // the file's contents, empty when ffmpeg failed (its error output is in lastError()).
    QByteArray make(const QString &fileName, const QStringList &arguments);
    QString path(const QString &fileName) const { return m_folder.filePath(fileName); }
    QString program() const { return m_program; }
    QString lastError() const { return m_lastError; }

private:
    QString m_program;
    QTemporaryDir m_folder;
    QString m_lastError;
};

} // namespace testsupport
