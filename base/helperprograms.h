#pragma once

#include <QString>

// Where this program finds the helper programs it starts (its engine processes). Beside the
// executable in a build's course folder; in an installed tree, in the helpers' own folder, which lies
// at a fixed place relative to the course folder.
namespace helperprograms {

// The helper's full path, or empty when the executable's path is not valid text (never another
// program in its place). Beside the executable when it is there, else in the installed folder.
QString path(const QString &fileName);

// The same choice for an executable in `programFolder`, the installed folder being `installedFolder`
// relative to it.
QString pathFrom(const QString &programFolder, const QString &installedFolder, const QString &fileName);

} // namespace helperprograms
