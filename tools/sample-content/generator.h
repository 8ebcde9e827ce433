#pragma once

#include <QStringList>

class QTextStream;

// zafrel-muestras CARPETA: writes the sample movies and documents into the folder. Reports what it
// wrote and how long it took on out, any failure in Spanish on err; returns the exit code.
int generateSampleContent(const QStringList &arguments, QTextStream &out, QTextStream &err);
