#include "player/playertexts.h"

#include <QCoreApplication>

namespace player::strings {

QString designCaption()
{
    //% "Reproduciendo video..."
    return qtTrId("player.design-caption");
}

QString engineFilesMissing()
{
    //% "No fue posible iniciar el reproductor de video.\r\n\r\nFaltan sus archivos en la carpeta:  %s\r\n%s"
    return qtTrId("player.engine-missing");
}

QString engineNotStarting()
{
    //% "No fue posible iniciar el reproductor de video: el motor web no responde."
    return qtTrId("player.engine-not-starting");
}

QString movieNotResponding()
{
    //% "El video no responde. Puede que el archivo esté dañado o que no sea un video."
    return qtTrId("player.movie-not-responding");
}

QString movieUnreadable()
{
    //% "No fue posible leer el video \"%s\".\r\n\r\n"
    //% "El archivo no es un archivo común de la carpeta del curso o no hay permiso para leerlo."
    return qtTrId("player.movie-unreadable");
}

QString movieDamaged()
{
    //% "No fue posible reproducir el video \"%s\": el archivo está dañado o no es un video."
    return qtTrId("player.movie-damaged");
}

QString playerFailed()
{
    //% "El video se detuvo porque falló el reproductor de video."
    return qtTrId("player.player-failed");
}

QString settingsInvalid()
{
    //% "La configuración guardada del reproductor de video no es válida: %s."
    return qtTrId("player.settings-invalid");
}

QString settingsSignature()
{
    //% "la firma no es la esperada"
    return qtTrId("player.settings-signature");
}

QString settingsFormat()
{
    //% "el formato %s no es el esperado"
    return qtTrId("player.settings-format");
}

QString settingsTruncated()
{
    //% "el bloque termina antes de tiempo, en el byte %s"
    return qtTrId("player.settings-truncated");
}

QString settingsCountPastEnd()
{
    //% "el texto del valor %s se sale del bloque"
    return qtTrId("player.settings-count");
}

QString settingsUnterminated()
{
    //% "el texto del valor %s no termina en el carácter cero"
    return qtTrId("player.settings-unterminated");
}

QString settingsUnknownType()
{
    //% "el valor %s tiene un tipo desconocido (%s)"
    return qtTrId("player.settings-type");
}

QString settingsTrailingBytes()
{
    //% "sobran %s bytes tras el último valor"
    return qtTrId("player.settings-trailing");
}

QString scriptTooSlow()
{
    //% "Un script de este video tarda demasiado y el video se detuvo."
    return qtTrId("player.script-too-slow");
}

QString scriptDamaged()
{
    //% "Un script de este video está dañado y el video se detuvo."
    return qtTrId("player.script-damaged");
}

QString menuPlay()
{
    //% "Reproducir"
    return qtTrId("player.menu-play");
}

QString menuRewind()
{
    //% "Rebobinar"
    return qtTrId("player.menu-rewind");
}

QString menuForward()
{
    //% "Avanzar"
    return qtTrId("player.menu-forward");
}

QString menuBack()
{
    //% "Retroceder"
    return qtTrId("player.menu-back");
}

QString menuQuality()
{
    //% "Calidad"
    return qtTrId("player.menu-quality");
}

QString menuQualityHigh()
{
    //% "Alta"
    return qtTrId("player.menu-quality-high");
}

QString menuQualityMedium()
{
    //% "Media"
    return qtTrId("player.menu-quality-medium");
}

QString menuQualityLow()
{
    //% "Baja"
    return qtTrId("player.menu-quality-low");
}

} // namespace player::strings
