#include "Transaction.h"

#include "Connection.h"
#include "DbError.h"
#include "Engine.h"

using namespace Firebird;

namespace db {

Transaction::Transaction(Connection* connection, Kind kind, QObject* parent)
    : QObject(parent), m_connection(connection), m_kind(kind)
{
    connect(connection, &Connection::aboutToClose, this, [this] {
        if (!m_handle)
            return;
        Status status;
        try {
            m_handle->rollback(status.get());
            m_handle = nullptr;
        } catch (const FbException&) {
            release();
        }
    });
}

Transaction::~Transaction()
{
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->rollback(status.get());
        m_handle = nullptr;
    } catch (const FbException&) {
        release();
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
    try {
        m_handle = m_connection->attachment()->startTransaction(
            status.get(), static_cast<unsigned>(tpb.size()),
            reinterpret_cast<const unsigned char*>(tpb.constData()));
    } catch (const FbException& e) {
        Engine::raise(e);
    }
}

ITransaction* Transaction::handle()
{
    if (!m_handle)
        start();
    return m_handle;
}

void Transaction::commit()
{
    if (!m_handle)
        throw DbError(QStringLiteral("Nessuna transazione attiva da confermare."));
    Status status;
    try {
        m_handle->commit(status.get());
        m_handle = nullptr;
    } catch (const FbException& e) {
        Engine::raise(e);
    }
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        throw DbError(QStringLiteral("Nessuna transazione attiva da confermare."));
    Status status;
    try {
        m_handle->commitRetaining(status.get());
    } catch (const FbException& e) {
        Engine::raise(e);
    }
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->rollback(status.get());
        m_handle = nullptr;
    } catch (const FbException& e) {
        release();
        Engine::raise(e);
    }
}

void Transaction::release()
{
    if (m_handle)
        m_handle->release();
    m_handle = nullptr;
}

} // namespace db
