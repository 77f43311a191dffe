#pragma once

#include <QByteArray>
#include <QObject>

namespace Firebird {
class ITransaction;
}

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
    void rollback();
    bool isActive() const { return m_handle != nullptr; }

    // The handle, starting the transaction first when it is not active.
    Firebird::ITransaction* handle();

private:
    void release();

    Connection* m_connection;
    Kind m_kind;
    Firebird::ITransaction* m_handle = nullptr;
};

} // namespace db
