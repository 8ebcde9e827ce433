#include "base/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace fonts {

void install()
{
    const QDir wineFonts(QStringLiteral("/usr/share/wine/fonts"));
    for (const QString &file :
         {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf"), QStringLiteral("ms_sans_serif.ttf")}) {
        if (wineFonts.exists(file))
            QFontDatabase::addApplicationFont(wineFonts.filePath(file));
    }
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // Only used where the Wine clone of MS Sans Serif is missing.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"));
}

} // namespace fonts
