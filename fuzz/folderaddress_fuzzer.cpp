// libFuzzer target: any bytes as an address a movie loads from, resolved by the rule both engines
// share. Whatever it resolves to lies inside the folder.
#include "swf/folderaddress.h"

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const swf::FolderAddress resolved = swf::resolveFolderAddress(address);
    if (resolved.kind != swf::FolderAddress::Kind::Inside) {
        if (!resolved.path.isEmpty())
            __builtin_trap();
        return 0;
    }
    const QString folder = QStringLiteral("/curso/leccion");
    if (!QDir::cleanPath(folder + u'/' + resolved.path).startsWith(folder + u'/'))
        __builtin_trap();
    for (const QStringView segment : QStringView(resolved.path).split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u".." || segment.contains(u'\\') ||
            segment.contains(QChar(0)))
            __builtin_trap();
    }
    return 0;
}
