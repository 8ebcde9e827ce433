/*
 * Runs ffmpeg to completion and reads its output file back into memory, keeping the error text
 * when the run fails.
 */
#include "tests/support/ffmpegfixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

FfmpegFixture::FfmpegFixture() : m_program(QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))) {}

QByteArray FfmpegFixture::make(const QString &fileName, const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.setProgram(m_program);
    // The output path goes last because ffmpeg applies options to the file that follows them.
    ffmpeg.setArguments(QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments +
                        QStringList{path(fileName)});
    ffmpeg.start();
    constexpr int generousMs = 120000;
    // The wait also fails when the program cannot start, in which case there may be no error text.
    if (!ffmpeg.waitForFinished(generousMs) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        m_lastError = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return {};
    }
    QFile file(path(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
