// Finding the helper programs next to the running one.
#include "base/HelperPrograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The build names the libexec folder relative to the program's (CMakeLists.txt).
#ifndef FRAMEWELL_HELPER_DIR
#define FRAMEWELL_HELPER_DIR "../libexec/framewell"
#endif

namespace fw {

QString helperProgramPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(dir + QStringLiteral("/" FRAMEWELL_HELPER_DIR "/") + name);
}

} // namespace fw
