#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Rewrites ":NAME" parameters to the engine's positional "?" markers. Names are returned upper-cased, one
// per marker, in order (a name used twice appears twice). Colons inside string literals, quoted identifiers
// and comments are left alone, as is "::" (never a parameter).
class SqlParameters
{
public:
    static QString toPositional(const QString& sql, QStringList& names);
};

} // namespace db
