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
    <message id="player.title">
        <source>Zafrel - Reproduciendo video &quot;%s&quot;</source>
        <translation>Zafrel - Reproduciendo video &quot;%s&quot;</translation>
    </message>
</context>
</TS>
