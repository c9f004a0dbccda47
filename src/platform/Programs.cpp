/*
 * Looks a bare program name up in the absolute folders of PATH, in their order, and returns the
 * first regular, executable file found there.
 */
#include "platform/Programs.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString findOnPath(const QString &program)
{
    // A name holding a slash is already a path, so it is never searched for.
    if (program.isEmpty() || program.contains(QLatin1Char('/')))
        return {};
    const QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QFileInfo candidate(QDir(folder).filePath(program));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

} // namespace platform
