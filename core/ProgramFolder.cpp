#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace core {

namespace {
QString g_folder;
QString g_executableName;
} // namespace

QString ProgramFolder::path()
{
    QString folder = g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ProgramFolder::file(const QString& relative)
{
    return path() + QDir::fromNativeSeparators(relative);
}

QString ProgramFolder::executablePath()
{
    if (g_folder.isEmpty())
        return QCoreApplication::applicationFilePath();
    const QString name = g_executableName.isEmpty()
                             ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                             : g_executableName;
    return path() + name;
}

void ProgramFolder::setOverride(const QString& folder, const QString& executableName)
{
    g_folder = folder;
    g_executableName = executableName;
}

} // namespace core
