#include "DatabaseLocation.h"

#include "Connection.h"
#include "DbError.h"

#include "core/SettingsFile.h"

#include <QRegularExpression>

namespace db {

DatabaseLocation DatabaseLocation::read(const core::SettingsFile& settings)
{
    DatabaseLocation location;
    location.m_settingsPath = settings.path();
    const core::SettingsFile::Pairs pairs = settings.readSection(QStringLiteral("Database"));
    auto value = [&](const char* key) {
        return core::SettingsFile::find(pairs, QString::fromLatin1(key)).value_or(QString());
    };
    location.m_server = value("Server");
    location.m_path = value("Path");
    location.m_user = value("User");
    location.m_password = value("Password");
    return location;
}

QString DatabaseLocation::connectionString() const
{
    // A host name, an IPv4 address or a bracketed IPv6 one, then an optional port: nothing that could
    // make the engine read the name as another protocol or another path.
    static const QRegularExpression serverName(
        QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?)([/:]([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = serverName.match(m_server);
    if (!match.hasMatch())
        throw DbError(QStringLiteral("Il nome del server del database \"%1\" non è valido: correggere la voce "
                                     "Server della sezione [Database] del file delle impostazioni %2.")
                          .arg(m_server, m_settingsPath));
    if (m_path.isEmpty())
        throw DbError(QStringLiteral("Manca il percorso del database sul server %1: indicarlo nella voce Path "
                                     "della sezione [Database] del file delle impostazioni %2.")
                          .arg(m_server, m_settingsPath));
    QString name = match.captured(1);
    if (!match.captured(4).isEmpty())
        name += QLatin1Char('/') + match.captured(4);
    return name + QLatin1Char(':') + m_path;
}

void DatabaseLocation::apply(Connection& connection) const
{
    const QString name = connectionString();
    // Refused before the server is asked: it rejects an over-long user name without saying why, and takes
    // seconds to refuse a huge password (or goes down).
    const auto tooLong = [&](const QString& sentence, int most, const char* key) {
        return DbError(
            QStringLiteral("%1: al massimo %2 caratteri. Correggere la voce %3 della sezione [Database] "
                           "del file delle impostazioni %4.")
                .arg(sentence)
                .arg(most)
                .arg(QLatin1String(key), m_settingsPath));
    };
    if (m_user.size() > Connection::MaxUserLength)
        throw tooLong(QStringLiteral("Il nome utente del database è troppo lungo"), Connection::MaxUserLength,
                      "User");
    if (m_password.size() > Connection::MaxPasswordLength)
        throw tooLong(QStringLiteral("La password del database è troppo lunga"),
                      Connection::MaxPasswordLength, "Password");
    connection.setDatabaseName(name);
    connection.setCredentials(m_user, m_password);
}

} // namespace db
