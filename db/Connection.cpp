#include "Connection.h"

#include "DbError.h"
#include "Engine.h"

#include <QFile>
#include <QFileInfo>

using namespace Firebird;

namespace db {

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection()
{
    try {
        close();
    } catch (const std::exception&) {
        // A failed detach at destruction has nobody left to tell; the engine drops the attachment with
        // the process.
    }
}

QByteArray Connection::parameterBlock(bool creating, int pageSize) const
{
    Status status;
    IXpbBuilder* dpb = Engine::util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0);
    try {
        const QByteArray user = qgetenv("ISC_USER");
        dpb->insertString(status.get(), isc_dpb_user_name, user.isEmpty() ? "SYSDBA" : user.constData());
        const QByteArray password = qgetenv("ISC_PASSWORD");
        if (!password.isEmpty())
            dpb->insertString(status.get(), isc_dpb_password, password.constData());
        dpb->insertInt(status.get(), isc_dpb_sql_dialect, 3);
        if (creating) {
            dpb->insertInt(status.get(), isc_dpb_set_db_sql_dialect, 3);
            dpb->insertInt(status.get(), isc_dpb_page_size, pageSize);
        }
        QByteArray block(reinterpret_cast<const char*>(dpb->getBuffer(status.get())),
                         static_cast<int>(dpb->getBufferLength(status.get())));
        dpb->dispose();
        return block;
    } catch (const FbException& e) {
        dpb->dispose();
        Engine::raise(e);
    }
}

void Connection::open()
{
    if (m_attachment)
        return;
    if (m_databaseName.isEmpty())
        throw DbError(QStringLiteral("Nessun database indicato."));
    const QByteArray dpb = parameterBlock(false, 0);
    Status status;
    try {
        m_attachment = Engine::provider()->attachDatabase(
            status.get(), QFile::encodeName(m_databaseName).constData(), static_cast<unsigned>(dpb.size()),
            reinterpret_cast<const unsigned char*>(dpb.constData()));
    } catch (const FbException& e) {
        Engine::raise(e, QStringLiteral("Impossibile aprire il database %1.").arg(m_databaseName));
    }
}

void Connection::create(int pageSize)
{
    if (m_attachment)
        throw DbError(QStringLiteral("La connessione è già aperta."));
    const QByteArray dpb = parameterBlock(true, pageSize);
    Status status;
    try {
        m_attachment = Engine::provider()->createDatabase(
            status.get(), QFile::encodeName(m_databaseName).constData(), static_cast<unsigned>(dpb.size()),
            reinterpret_cast<const unsigned char*>(dpb.constData()));
    } catch (const FbException& e) {
        Engine::raise(e, QStringLiteral("Impossibile creare il database %1.").arg(m_databaseName));
    }
}

void Connection::close()
{
    if (!m_attachment)
        return;
    emit aboutToClose();
    Status status;
    try {
        m_attachment->detach(status.get());
        m_attachment = nullptr;
    } catch (const FbException& e) {
        // The handle is unusable either way; drop it so that the connection can be opened again.
        m_attachment->release();
        m_attachment = nullptr;
        Engine::raise(e, QStringLiteral("Errore durante la chiusura del database."));
    }
}

} // namespace db
