#pragma once

#include "FbHandle.h"

#include <QByteArray>
#include <QObject>

namespace Firebird {
class ITransaction;
} // namespace Firebird

namespace db {

class Connection;

// A transaction with fixed parameters on one connection. Closing the connection rolls back an active
// transaction.
class Transaction : public QObject
{
    Q_OBJECT
public:
    enum Kind
    {
        // write, nowait, rec_version, read_committed: the one transaction of the datasets.
        ReadWriteNowait,
        // read_committed, rec_version, nowait: the schema-update transaction.
        ReadCommittedNowait,
    };

    Transaction(Connection* connection, Kind kind, QObject* parent = nullptr);
    ~Transaction() override;

    Connection* connection() const { return m_connection; }
    QByteArray parameterBlock() const;

    void start();
    void commit();
    // Makes the changes durable and keeps the transaction and its context alive.
    void commitRetaining();
    // Ends the transaction even when the engine reports an error (which is then raised).
    void rollback();
    bool isActive() const { return bool(m_handle); }

    // The handle, starting the transaction first when it is not active.
    Firebird::ITransaction* handle();

private:
    // Rolls back without raising: for the destructor and for a closing connection.
    void abandon() noexcept;

    Connection* m_connection;
    Kind m_kind;
    FbHandle<Firebird::ITransaction> m_handle;
};

} // namespace db
