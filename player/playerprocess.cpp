/*
 * Makes OpenGL contexts shared, which Qt needs set before the application object exists.
 */
#include "playerprocess.h"

#include <QCoreApplication>

namespace player {

void prepareProcess() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

} // namespace player
