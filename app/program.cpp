#include "app/program.h"

#include "app/commandline.h"
#include "base/startoptions.h"
#include "base/zafreldemopublic.h"

#include <QFile>
#include <QMessageBox>

#include <cxxabi.h>
#include <limits.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace {

QString className(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free; if it fails,
    // the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         &std::free);
    return QString::fromUtf8(status == 0 ? readable.get() : mangled);
}

// The running executable's file name, from the system's own link to it: Qt gives no path at all
// when a folder on the way has a name that is not UTF-8, and the name as started may be a link's.
QString executableFileName(const char *startedAs)
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    path = length > 0 && length < path.size() ? path.left(length) : QByteArray(startedAs);
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

void showApplicationError(const std::exception &error, const char *startedAs)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    applicationErrorText(error, executableFileName(startedAs)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

// All parts go into one arg() call, so a %1 inside the message is not taken for a placeholder.
QString applicationErrorText(const std::exception &error, const QString &module)
{
    const QString message = QString::fromUtf8(error.what());
    // There is no code address to report on this platform; the field keeps its place.
    return QStringLiteral("Exception %1 in module %2 at %3.\r\n%4%5\r\n")
        .arg(className(error), module, QStringLiteral("00000000"), message,
             message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}

int runProgram(int argc, char **argv, const MainWindowFactory &createMainWindow)
{
    Parametro = commandline::firstArgument(argc, argv);
    if (const auto answered =
            startoptions::answerInfoRequest(Parametro, QStringLiteral("zafrel9demo"), texts::launcherUsage))
        return *answered;
    const std::unique_ptr<ZafrelApplication> application = prepareApplication(argc, argv);

    std::unique_ptr<QWidget> window;
    try {
        window.reset(createMainWindow());
    } catch (const std::exception &error) {
        showApplicationError(error, argv[0]);
        return 1;
    }
    window->show();
    application->exec();
    return 0;
}
