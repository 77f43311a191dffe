#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// Windows-1252 is the byte encoding of the database, the settings file and RTF. Every byte decodes (the five
// unassigned ones to their C1 code points), so bytes read are kept exactly.
class Text1252
{
public:
    static QString decode(const QByteArray& bytes);

    // Throws Error naming `what` (a field caption, a key) when the text holds a character that
    // Windows-1252 cannot represent: nothing is ever replaced by "?" silently.
    static QByteArray encode(const QString& text, const QString& what);

    static bool canEncode(const QString& text);
};

} // namespace core
