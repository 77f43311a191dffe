#include "ProgramFonts.h"

#include <QDir>
#include <QFontDatabase>

QList<int> ProgramFonts::installTahoma(const QStringList& folders)
{
    QList<int> ids;
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return ids;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // Regular and bold: the pages' required labels are bold, and a synthesised bold is wider.
        for (const char* name : {"tahoma.ttf", "tahomabd.ttf"}) {
            const QString path = dir.filePath(QLatin1String(name));
            if (!QFile::exists(path))
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            if (id >= 0)
                ids.append(id);
        }
        if (!ids.isEmpty())
            break;
    }
    return ids;
}

QStringList ProgramFonts::tahomaFolders()
{
    return {QStringLiteral("/usr/share/wine/fonts")};
}
