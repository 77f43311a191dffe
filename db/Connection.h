#pragma once

#include "FbHandle.h"

#include <QObject>
#include <QString>

namespace Firebird {
class IAttachment;
} // namespace Firebird

namespace db {

class Transaction;

// One attachment to a database: a local file by path (through the embedded engine) or a Firebird
// "host:path" string. SQL dialect 3; no character set is declared, so text travels as the bytes stored.
// The user is the one set with setCredentials(), else ISC_USER, else "SYSDBA"; the password, when one is
// needed (a server), the one set, else ISC_PASSWORD: none is built in.
//
// A local database file holds the persons' passwords: opening or creating one leaves it readable and
// writable by its owner only (the rights of group and others are taken away).
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // A name the engine opens as a file of this machine rather than through a server ("host:/path",
    // "host/3050:alias", "inet://host/path").
    static bool isLocalFile(const QString& name);

    void setDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& databaseName() const { return m_databaseName; }
    // The longest user name and password we hand over, in characters. A user name is an identifier of the
    // server, at most 31 characters (a longer one is rejected without a reason). A password, even in
    // four-byte UTF-8, fits the 255 bytes of a connection parameter (the engine refuses a longer one with an
    // internal error); a huge one would also keep the server busy for seconds before it is refused.
    static constexpr int MaxUserLength = 31;
    static constexpr int MaxPasswordLength = 63;

    // Empty values leave the environment's (ISC_USER, ISC_PASSWORD) in effect. Taken at the next open().
    void setCredentials(const QString& user, const QString& password)
    {
        m_user = user;
        m_password = password;
    }

    void open();
    // Rolls back every transaction still active on the connection, then detaches.
    void close();
    bool isConnected() const { return bool(m_attachment); }

    // The engine's attachment, owned by the connection; null while closed.
    Firebird::IAttachment* attachment() const { return m_attachment.get(); }

    // Creates a new database file (dialect 3, no default character set) and leaves it attached.
    void create(int pageSize = 8192);

signals:
    // Emitted before the attachment goes away: prepared statements and transactions release their handles.
    void aboutToClose();

private:
    friend class Transaction;
    QByteArray parameterBlock(bool creating, int pageSize) const;
    void keepOwnerOnly() const;

    QString m_databaseName;
    QString m_user, m_password;
    FbHandle<Firebird::IAttachment> m_attachment;
};

} // namespace db
