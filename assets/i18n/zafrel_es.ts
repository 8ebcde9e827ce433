<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message id="app.title">
        <source>Zafrel Demostración y curso en videos</source>
        <translation>Zafrel Demostración y curso en videos</translation>
    </message>
    <message id="launch.missing-video">
        <source>No fue posible abrir el video &quot;%s&quot;&#xd;&#xa;&#xd;&#xa;No existe el archivo &quot;%s&quot; &#xd;&#xa;en la carpeta:  %s</source>
        <translation>No fue posible abrir el video &quot;%s&quot;&#xd;&#xa;&#xd;&#xa;No existe el archivo &quot;%s&quot; &#xd;&#xa;en la carpeta:  %s</translation>
    </message>
    <message id="launch.missing-document">
        <source>No fue posible abrir el documento &quot;%s&quot;&#xd;&#xa;&#xd;&#xa;No existe el archivo &quot;%s&quot; </source>
        <translation>No fue posible abrir el documento &quot;%s&quot;&#xd;&#xa;&#xd;&#xa;No existe el archivo &quot;%s&quot; </translation>
    </message>
    <message id="launch.folder-not-text">
        <source>No fue posible abrir el curso: el nombre de su carpeta tiene caracteres que no son texto válido (UTF-8).&#xd;&#xa;&#xd;&#xa;Carpeta:  %s&#xd;&#xa;&#xd;&#xa;Cambie el nombre de la carpeta y vuelva a abrir el programa.</source>
        <translation>No fue posible abrir el curso: el nombre de su carpeta tiene caracteres que no son texto válido (UTF-8).&#xd;&#xa;&#xd;&#xa;Carpeta:  %s&#xd;&#xa;&#xd;&#xa;Cambie el nombre de la carpeta y vuelva a abrir el programa.</translation>
    </message>
    <message id="player.title">
        <source>Zafrel - Reproduciendo video &quot;%s&quot;</source>
        <translation>Zafrel - Reproduciendo video &quot;%s&quot;</translation>
    </message>
    <message id="player.design-caption">
        <source>Reproduciendo video...</source>
        <translation>Reproduciendo video...</translation>
    </message>
    <message id="player.engine-missing">
        <source>No fue posible iniciar el reproductor de video.&#xd;&#xa;&#xd;&#xa;Faltan sus archivos en la carpeta:  %s&#xd;&#xa;%s</source>
        <translation>No fue posible iniciar el reproductor de video.&#xd;&#xa;&#xd;&#xa;Faltan sus archivos en la carpeta:  %s&#xd;&#xa;%s</translation>
    </message>
    <message id="player.engine-not-starting">
        <source>No fue posible iniciar el reproductor de video: el motor web no responde.</source>
        <translation>No fue posible iniciar el reproductor de video: el motor web no responde.</translation>
    </message>
    <message id="player.movie-not-responding">
        <source>El video no responde. Puede que el archivo esté dañado o que no sea un video.</source>
        <translation>El video no responde. Puede que el archivo esté dañado o que no sea un video.</translation>
    </message>
    <message id="player.movie-unreadable">
        <source>No fue posible leer el video &quot;%s&quot;.&#xd;&#xa;&#xd;&#xa;El archivo no es un archivo común de la carpeta del curso o no hay permiso para leerlo.</source>
        <translation>No fue posible leer el video &quot;%s&quot;.&#xd;&#xa;&#xd;&#xa;El archivo no es un archivo común de la carpeta del curso o no hay permiso para leerlo.</translation>
    </message>
    <message id="player.movie-damaged">
        <source>No fue posible reproducir el video &quot;%s&quot;: el archivo está dañado o no es un video.</source>
        <translation>No fue posible reproducir el video &quot;%s&quot;: el archivo está dañado o no es un video.</translation>
    </message>
    <message id="player.player-failed">
        <source>El video se detuvo porque falló el reproductor de video.</source>
        <translation>El video se detuvo porque falló el reproductor de video.</translation>
    </message>
    <message id="player.settings-invalid">
        <source>La configuración guardada del reproductor de video no es válida: %s.</source>
        <translation>La configuración guardada del reproductor de video no es válida: %s.</translation>
    </message>
    <message id="player.settings-signature">
        <source>la firma no es la esperada</source>
        <translation>la firma no es la esperada</translation>
    </message>
    <message id="player.settings-format">
        <source>el formato %s no es el esperado</source>
        <translation>el formato %s no es el esperado</translation>
    </message>
    <message id="player.settings-truncated">
        <source>el bloque termina antes de tiempo, en el byte %s</source>
        <translation>el bloque termina antes de tiempo, en el byte %s</translation>
    </message>
    <message id="player.settings-count">
        <source>el texto del valor %s se sale del bloque</source>
        <translation>el texto del valor %s se sale del bloque</translation>
    </message>
    <message id="player.settings-unterminated">
        <source>el texto del valor %s no termina en el carácter cero</source>
        <translation>el texto del valor %s no termina en el carácter cero</translation>
    </message>
    <message id="player.settings-type">
        <source>el valor %s tiene un tipo desconocido (%s)</source>
        <translation>el valor %s tiene un tipo desconocido (%s)</translation>
    </message>
    <message id="player.settings-trailing">
        <source>sobran %s bytes tras el último valor</source>
        <translation>sobran %s bytes tras el último valor</translation>
    </message>
    <message id="player.script-too-slow">
        <source>Un script de este video tarda demasiado y el video se detuvo.</source>
        <translation>Un script de este video tarda demasiado y el video se detuvo.</translation>
    </message>
    <message id="player.script-damaged">
        <source>Un script de este video está dañado y el video se detuvo.</source>
        <translation>Un script de este video está dañado y el video se detuvo.</translation>
    </message>
    <message id="player.menu-play">
        <source>Reproducir</source>
        <translation>Reproducir</translation>
    </message>
    <message id="player.menu-rewind">
        <source>Rebobinar</source>
        <translation>Rebobinar</translation>
    </message>
    <message id="player.menu-forward">
        <source>Avanzar</source>
        <translation>Avanzar</translation>
    </message>
    <message id="player.menu-back">
        <source>Retroceder</source>
        <translation>Retroceder</translation>
    </message>
    <message id="player.menu-quality">
        <source>Calidad</source>
        <translation>Calidad</translation>
    </message>
    <message id="player.menu-quality-high">
        <source>Alta</source>
        <translation>Alta</translation>
    </message>
    <message id="player.menu-quality-medium">
        <source>Media</source>
        <translation>Media</translation>
    </message>
    <message id="player.menu-quality-low">
        <source>Baja</source>
        <translation>Baja</translation>
    </message>
    <message id="launch.no-document-viewer">
        <source>No se pudo abrir el documento «%s»: no hay en esta computadora un programa que abra documentos PDF.</source>
        <translation>No se pudo abrir el documento «%s»: no hay en esta computadora un programa que abra documentos PDF.</translation>
    </message>
    <message id="launch.no-browser">
        <source>No se pudo abrir la página «%s»: no hay en esta computadora un navegador de Internet.</source>
        <translation>No se pudo abrir la página «%s»: no hay en esta computadora un navegador de Internet.</translation>
    </message>
    <message id="options.launcher-usage">
        <source>Uso: zafrel9demo [PÁGINA]&#xa;&#xa;Abre el menú de la demostración y curso en videos del Zafrel.&#xa;PÁGINA elige la página con que abre el menú: zafrel9, inv, her o sol, en mayúsculas o minúsculas.&#xa;&#xa;  --help     muestra esta ayuda y termina&#xa;  --version  muestra la versión y termina&#xa;</source>
        <translation>Uso: zafrel9demo [PÁGINA]&#xa;&#xa;Abre el menú de la demostración y curso en videos del Zafrel.&#xa;PÁGINA elige la página con que abre el menú: zafrel9, inv, her o sol, en mayúsculas o minúsculas.&#xa;&#xa;  --help     muestra esta ayuda y termina&#xa;  --version  muestra la versión y termina&#xa;</translation>
    </message>
    <message id="options.engine-usage">
        <source>Uso: zafrel-motorweb --engine-folder CARPETA&#xa;&#xa;Reproduce con Ruffle los videos que le pide zafrel9demo; no se usa por sí solo.&#xa;&#xa;  --engine-folder CARPETA  la carpeta de los archivos de Ruffle&#xa;  --help                   muestra esta ayuda y termina&#xa;  --version                muestra la versión y termina&#xa;</source>
        <translation>Uso: zafrel-motorweb --engine-folder CARPETA&#xa;&#xa;Reproduce con Ruffle los videos que le pide zafrel9demo; no se usa por sí solo.&#xa;&#xa;  --engine-folder CARPETA  la carpeta de los archivos de Ruffle&#xa;  --help                   muestra esta ayuda y termina&#xa;  --version                muestra la versión y termina&#xa;</translation>
    </message>
    <message id="engine.process-name">
        <source>Reproductor de videos de zafrel9demo</source>
        <translation>Reproductor de videos de zafrel9demo</translation>
    </message>
    <message id="options.motor-usage">
        <source>Uso: zafrel-motor CARPETA VIDEO&#xa;&#xa;Reproduce con nuestro motor el VIDEO de la CARPETA que le pide zafrel9demo; no se usa por sí solo.&#xa;&#xa;  --help     muestra esta ayuda y termina&#xa;  --version  muestra la versión y termina&#xa;</source>
        <translation>Uso: zafrel-motor CARPETA VIDEO&#xa;&#xa;Reproduce con nuestro motor el VIDEO de la CARPETA que le pide zafrel9demo; no se usa por sí solo.&#xa;&#xa;  --help     muestra esta ayuda y termina&#xa;  --version  muestra la versión y termina&#xa;</translation>
    </message>
    <message id="options.unknown">
        <source>%s: la opción «%s» no existe. Vea la ayuda con --help.</source>
        <translation>%s: la opción «%s» no existe. Vea la ayuda con --help.</translation>
    </message>
    <message id="options.missing-value">
        <source>%s: a la opción «%s» le falta su valor. Vea la ayuda con --help.</source>
        <translation>%s: a la opción «%s» le falta su valor. Vea la ayuda con --help.</translation>
    </message>
</context>
</TS>
