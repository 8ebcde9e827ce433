#pragma once

#include <QString>
#include <QStringView>

namespace swf {

// What an address a movie loads from is to the folder the movie lies in.
struct FolderAddress
{
    enum class Kind : quint8 {
        Inside,  // a file of the folder: `path`, relative to it
        Network, // http, https or ftp: another engine's to load
        Refused, // anything that could read outside the folder
    };

    Kind kind = Kind::Refused;
    QString path; // decoded, '/' between segments
};

// An address as a movie writes it ("datos.txt", "leccion/2.swf?v=3", "http://..."). A query or
// fragment is dropped; an absolute path, a `file:` or other scheme, a backslash and whatever
// folderPath() refuses are refused.
FolderAddress resolveFolderAddress(QStringView address);

// A percent-encoded relative path decoded once ("%25" is a percent sign), or empty when refused: an
// escape that stands for a separator, a dot or a control character, a broken escape, and an empty,
// "." or ".." segment would all change the path's shape. Both engines check paths by this rule.
QString folderPath(QStringView encodedPath);

} // namespace swf
