/*
 * Reads a whole embedded resource in one call after checking its type and name.
 */
#include "Resources.h"

#include <QFile>

namespace core {

std::optional<QByteArray> Resources::find(const QString& type, const QString& name)
{
    // Refusing "/" keeps each lookup exactly one folder deep, so a name cannot reach into another
    // type's folder.
    if (type.isEmpty() || name.isEmpty() || type.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('/')))
        return std::nullopt;
    QFile file(QStringLiteral(":/%1/%2").arg(type, name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace core
