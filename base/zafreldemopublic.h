#pragma once

#include <QString>
#include <QStringList>

// The first command-line argument, letter case unchanged, or empty. Written once before the
// main window is created; the main window reads it to choose its start page.
extern QString Parametro;

// The program's texts built at run time. They live in the string table (Qt ID-based
// translations compiled into the resources) so that a translated table can replace them.
namespace texts {

// Loads the string table into the application; call once, after the application object exists.
void installStringTable();

QString applicationTitle();       // "Zafrel Demostración y curso en videos"
QString missingVideoFormat();     // caption, file name, program folder
QString missingDocumentFormat();  // caption, file name
QString programFolderNotText();   // the program folder, undecodable bytes replaced
QString playerTitleFormat();      // caption
QString noDocumentViewerFormat(); // file name
QString noBrowserFormat();        // address
QString launcherUsage();
QString engineUsage();
QString engineProcessName(); // how the desktop and screen readers name the web engine's process
QString motorUsage();
QString unknownOptionFormat(); // program, option
QString missingValueFormat();  // program, option

// Puts the arguments, in order, in place of each "%s" of the format, unchanged; the inserted
// texts are never scanned for further "%s".
QString format(const QString &format, const QStringList &arguments);

} // namespace texts
