#include "Transaction.h"

#include "Connection.h"
#include "DbError.h"
#include "Status.h"

using namespace Firebird;

namespace db {

Transaction::Transaction(Connection* connection, Kind kind, QObject* parent)
    : QObject(parent), m_connection(connection), m_kind(kind)
{
    connect(connection, &Connection::aboutToClose, this, [this] { abandon(); });
}

Transaction::~Transaction()
{
    abandon();
}

void Transaction::abandon() noexcept
{
    if (!m_handle)
        return;
    try {
        rollback();
    } catch (const std::exception&) {
        // The attachment is going or gone (closing, connection lost): the handle was given back by
        // rollback() all the same, and the engine discards the transaction's work with the attachment.
    }
}

QByteArray Transaction::parameterBlock() const
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    switch (m_kind) {
    case ReadWriteNowait:
        tpb.append(char(isc_tpb_write));
        tpb.append(char(isc_tpb_nowait));
        tpb.append(char(isc_tpb_rec_version));
        tpb.append(char(isc_tpb_read_committed));
        break;
    case ReadCommittedNowait:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
        tpb.append(char(isc_tpb_nowait));
        break;
    }
    return tpb;
}

void Transaction::start()
{
    if (m_handle)
        throw DbError(QStringLiteral("La transazione è già attiva."));
    if (!m_connection->isConnected())
        throw DbError(QStringLiteral("Il database non è aperto."));
    const QByteArray tpb = parameterBlock();
    Status status;
    m_handle.reset(m_connection->attachment()->startTransaction(
        &status, static_cast<unsigned>(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData())));
}

ITransaction* Transaction::handle()
{
    if (!m_handle)
        start();
    return m_handle.get();
}

void Transaction::commit()
{
    if (!m_handle)
        throw DbError(QStringLiteral("Nessuna transazione attiva da confermare."));
    // A failed commit leaves the transaction active: the caller may still roll it back.
    Status status;
    m_handle->commit(&status);
    m_handle.ended();
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        throw DbError(QStringLiteral("Nessuna transazione attiva da confermare."));
    Status status;
    m_handle->commitRetaining(&status);
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    // Whatever the engine answers, the transaction is over for us: a handle whose rollback failed is of
    // no use and is given back when `handle` goes.
    FbHandle<ITransaction> handle = std::move(m_handle);
    Status status;
    handle->rollback(&status);
    handle.ended();
}

} // namespace db
