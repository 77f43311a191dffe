#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace core {

// Resources embedded in the program, looked up by type and name ("MYDATATYPE"/"INTRO",
// "DOCUMENTS"/"DPS"). They live in the Qt resource system under ":/<type>/<name>".
class Resources
{
public:
    // The resource's bytes; a missing or empty resource reads as missing.
    static std::optional<QByteArray> find(const QString& type, const QString& name);
};

} // namespace core
