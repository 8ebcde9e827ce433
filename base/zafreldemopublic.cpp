#include "base/zafreldemopublic.h"

#include <QCoreApplication>
#include <QTranslator>

QString Parametro;

namespace texts {

void installStringTable()
{
    auto *table = new QTranslator(QCoreApplication::instance());
    if (table->load(QStringLiteral(":/i18n/zafrel_es.qm")))
        QCoreApplication::installTranslator(table);
}

QString applicationTitle()
{
    //% "Zafrel Demostración y curso en videos"
    return qtTrId("app.title");
}

QString missingVideoFormat()
{
    //% "No fue posible abrir el video \"%s\"\r\n\r\nNo existe el archivo \"%s\" \r\nen la carpeta:  %s"
    return qtTrId("launch.missing-video");
}

QString missingDocumentFormat()
{
    //% "No fue posible abrir el documento \"%s\"\r\n\r\nNo existe el archivo \"%s\" "
    return qtTrId("launch.missing-document");
}

QString programFolderNotText()
{
    //% "No fue posible abrir el curso: el nombre de su carpeta tiene caracteres que no son texto válido (UTF-8)."
    //% "\r\n\r\nCarpeta:  %s\r\n\r\nCambie el nombre de la carpeta y vuelva a abrir el programa."
    return qtTrId("launch.folder-not-text");
}

QString playerTitleFormat()
{
    //% "Zafrel - Reproduciendo video \"%s\""
    return qtTrId("player.title");
}

QString noDocumentViewerFormat()
{
    //% "No se pudo abrir el documento «%s»: no hay en esta computadora un programa que abra documentos PDF."
    return qtTrId("launch.no-document-viewer");
}

QString noBrowserFormat()
{
    //% "No se pudo abrir la página «%s»: no hay en esta computadora un navegador de Internet."
    return qtTrId("launch.no-browser");
}

QString launcherUsage()
{
    //% "Uso: zafrel9demo [PÁGINA]\n\n"
    //% "Abre el menú de la demostración y curso en videos del Zafrel.\n"
    //% "PÁGINA elige la página con que abre el menú: zafrel9, inv, her o sol, en mayúsculas o minúsculas.\n\n"
    //% "  --help     muestra esta ayuda y termina\n"
    //% "  --version  muestra la versión y termina\n"
    return qtTrId("options.launcher-usage");
}

QString engineUsage()
{
    //% "Uso: zafrel-motorweb --engine-folder CARPETA\n\n"
    //% "Reproduce con Ruffle los videos que le pide zafrel9demo; no se usa por sí solo.\n\n"
    //% "  --engine-folder CARPETA  la carpeta de los archivos de Ruffle\n"
    //% "  --help                   muestra esta ayuda y termina\n"
    //% "  --version                muestra la versión y termina\n"
    return qtTrId("options.engine-usage");
}

QString engineProcessName()
{
    //% "Reproductor de videos de zafrel9demo"
    return qtTrId("engine.process-name");
}

QString motorUsage()
{
    //% "Uso: zafrel-motor CARPETA VIDEO\n\n"
    //% "Reproduce con nuestro motor el VIDEO de la CARPETA que le pide zafrel9demo; no se usa por sí solo.\n\n"
    //% "  --help     muestra esta ayuda y termina\n"
    //% "  --version  muestra la versión y termina\n"
    return qtTrId("options.motor-usage");
}

QString unknownOptionFormat()
{
    //% "%s: la opción «%s» no existe. Vea la ayuda con --help."
    return qtTrId("options.unknown");
}

QString missingValueFormat()
{
    //% "%s: a la opción «%s» le falta su valor. Vea la ayuda con --help."
    return qtTrId("options.missing-value");
}

QString format(const QString &format, const QStringList &arguments)
{
    QString result;
    qsizetype next = 0;
    qsizetype from = 0;
    for (qsizetype at; (at = format.indexOf(QLatin1String("%s"), from)) >= 0; from = at + 2) {
        result += QStringView(format).sliced(from, at - from);
        if (next < arguments.size())
            result += arguments.at(next++);
    }
    result += QStringView(format).sliced(from);
    return result;
}

} // namespace texts
