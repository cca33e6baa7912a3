/*
 * Builds the two directories of ProgramPaths. InDirectory uses one directory for both.
 * ForExecutable looks for shipped data beside the executable and in a share folder next to it,
 * then picks a writable data directory.
 */
#include "core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString clean(const QString &dir)
{
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    // The size check keeps the root "/" as it is.
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

bool holdsShippedData(const QString &dir)
{
    return QFileInfo::exists(dir + QStringLiteral("/lan.ini")) ||
           QFileInfo(dir + QStringLiteral("/help")).isDir();
}

} // namespace

ProgramPaths ProgramPaths::InDirectory(const QString &dir)
{
    ProgramPaths p;
    p.m_programDir = p.m_dataDir = clean(dir);
    return p;
}

ProgramPaths ProgramPaths::ForExecutable(const QString &executableDir)
{
    const QString exeDir = clean(executableDir);
    ProgramPaths p;
    p.m_programDir = exeDir;
    const QString installedShare = clean(exeDir + QStringLiteral("/../share/quarzel"));
    if (!holdsShippedData(exeDir) && holdsShippedData(installedShare))
        p.m_programDir = installedShare;

    // Written files go beside the executable only when it is also the program directory and is
    // writable; otherwise they go to the per-user configuration location.
    if (p.m_programDir == exeDir && QFileInfo(exeDir).isWritable()) {
        p.m_dataDir = exeDir;
    } else {
        p.m_dataDir = clean(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        QDir().mkpath(p.m_dataDir);
    }
    return p;
}
