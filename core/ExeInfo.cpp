/*
 * Gathers the program's built-in version strings and a few facts about the host into one ExeInfo
 * value, built fresh on each call.
 */
#include "ExeInfo.h"

#include "ProgramFolder.h"
#include "core/Version.h"

#include <QDir>
#include <QSysInfo>

namespace core {

ExeInfo ExeInfo::current()
{
    ExeInfo info;
    info.companyName = QString::fromUtf8(version::companyName);
    info.fileDescription = QString::fromUtf8(version::fileDescription);
    info.fileVersion = QString::fromUtf8(version::fileVersion);
    info.productVersion = QString::fromUtf8(version::productVersion);
    info.legalCopyright = QString::fromUtf8(version::legalCopyright);
    info.legalTrademarks = QString::fromUtf8(version::legalTrademarks);

    info.osName = QSysInfo::prettyProductName();
    // An empty pretty name falls back to "Unknown", so the dialog never shows a blank system name.
    if (info.osName.isEmpty())
        info.osName = QStringLiteral("Unknown");
    info.computerName = QSysInfo::machineHostName();
    // A separator is appended to the temporary folder path, so callers can add a file name
    // directly.
    info.tempPath = QDir::tempPath() + QLatin1Char('/');
    info.windowsPath = ProgramFolder::path();
    info.systemPath = ProgramFolder::file(QStringLiteral("db/"));
    return info;
}

} // namespace core
