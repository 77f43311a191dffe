#pragma once

#include <QString>

namespace core {
class SettingsFile;
} // namespace core

namespace db {

class Connection;

// Where the project's database lives. Without a server it is a file of the embedded engine; when the
// settings file names one in [Database], it is one database on a Firebird server, shared by everyone who
// names it:
//
//   [Database]
//   Server=fileserver          (a host name or address, with "/port" or ":port" for another port)
//   Path=/srv/tutelio/dps.fdb  (the file or the alias on the server)
//   User=mrossi
//   Password=...
//
// User and Password may be left out: the connection then takes ISC_USER and ISC_PASSWORD from the
// environment (and the user SYSDBA when neither names one). The password is read only from the settings
// file, which is owner-only, or from the environment; it never travels in a message.
class DatabaseLocation
{
public:
    static DatabaseLocation read(const core::SettingsFile& settings);

    bool isServer() const { return !m_server.isEmpty(); }
    const QString& server() const { return m_server; }
    const QString& path() const { return m_path; }

    // The engine's name for the database: "host/port:path". Throws DbError, in Italian, naming the
    // settings file when a server is set without a path or with a malformed name.
    QString connectionString() const;

    // Points `connection` at the server database with the user and password of the settings. Throws DbError,
    // in Italian, naming the settings file, as connectionString() does, and when the user or the password is
    // longer than Connection::MaxUserLength or MaxPasswordLength characters.
    void apply(Connection& connection) const;

private:
    QString m_settingsPath;
    QString m_server, m_path, m_user, m_password;
};

} // namespace db
