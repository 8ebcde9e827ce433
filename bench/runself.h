#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

namespace bench {

// Runs this benchmark again, as a fresh process given `arguments` (and `environment`), its errors
// passed through: the words of the last line it printed, nothing when it failed.
QList<QByteArray> runSelf(const QStringList &arguments,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace bench
