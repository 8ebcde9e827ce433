#include "app/program.h"

#include "app/commandline.h"
#include "base/zafreldemopublic.h"

#include <QFileInfo>
#include <QMessageBox>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString className(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         &std::free);
    return QString::fromUtf8(status == 0 ? readable.get() : mangled);
}

void showApplicationError(const std::exception &error)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    applicationErrorText(error, QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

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
    const std::unique_ptr<ZafrelApplication> application = prepareApplication(argc, argv);

    std::unique_ptr<QWidget> window;
    try {
        window.reset(createMainWindow());
    } catch (const std::exception &error) {
        showApplicationError(error);
        return 1;
    }
    window->show();
    application->exec();
    return 0;
}
