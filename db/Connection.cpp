#include "Connection.h"

#include "DbError.h"
#include "Engine.h"
#include "Status.h"

#include "core/FileRights.h"

#include <QFile>
#include <algorithm>

using namespace Firebird;

namespace db {

bool Connection::isLocalFile(const QString& name)
{
    // A protocol, or a colon after a host name with an optional "/port": a server. A colon after a folder
    // is part of a file's name.
    if (name.contains(QLatin1String("://")))
        return false;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return true;
    const QStringView host = QStringView(name).left(colon);
    if (host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('.')))
        return true;
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QStringView port = host.mid(slash + 1);
    return port.isEmpty() || !std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); });
}

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection()
{
    try {
        close();
    } catch (const std::exception&) {
        // A failed detach at destruction has nobody left to tell; the attachment handle is given back all
        // the same.
    }
}

QByteArray Connection::parameterBlock(bool creating, int pageSize) const
{
    Status status;
    const FbHandle<IXpbBuilder> dpb(Engine::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0));
    const QByteArray user = m_user.isEmpty() ? qgetenv("ISC_USER") : m_user.toUtf8();
    dpb->insertString(&status, isc_dpb_user_name, user.isEmpty() ? "SYSDBA" : user.constData());
    const QByteArray password = m_password.isEmpty() ? qgetenv("ISC_PASSWORD") : m_password.toUtf8();
    if (!password.isEmpty())
        dpb->insertString(&status, isc_dpb_password, password.constData());
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    if (creating) {
        dpb->insertInt(&status, isc_dpb_set_db_sql_dialect, 3);
        dpb->insertInt(&status, isc_dpb_page_size, pageSize);
    }
    return QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(&status)),
                      static_cast<int>(dpb->getBufferLength(&status)));
}

void Connection::open()
{
    if (m_attachment)
        return;
    if (m_databaseName.isEmpty())
        throw DbError(QStringLiteral("Nessun database indicato."));
    const QByteArray dpb = parameterBlock(false, 0);
    Status status(QStringLiteral("Impossibile aprire il database %1.").arg(m_databaseName));
    m_attachment.reset(Engine::provider()->attachDatabase(
        &status, QFile::encodeName(m_databaseName).constData(), static_cast<unsigned>(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData())));
    keepOwnerOnly();
}

void Connection::create(int pageSize)
{
    if (m_attachment)
        throw DbError(QStringLiteral("La connessione è già aperta."));
    const QByteArray dpb = parameterBlock(true, pageSize);
    Status status(QStringLiteral("Impossibile creare il database %1.").arg(m_databaseName));
    m_attachment.reset(Engine::provider()->createDatabase(
        &status, QFile::encodeName(m_databaseName).constData(), static_cast<unsigned>(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData())));
    keepOwnerOnly();
}

void Connection::keepOwnerOnly() const
{
    // The engine creates its files readable by its group, and a copied or unpacked file may be readable by
    // everyone; the file holds the persons' passwords.
    if (isLocalFile(m_databaseName))
        core::FileRights::keepOwnerOnly(m_databaseName);
}

void Connection::close()
{
    if (!m_attachment)
        return;
    emit aboutToClose();
    // Whatever the detach says, this connection is closed: a failed detach leaves a handle that is of no
    // use, given back when `attachment` goes, and the connection can be opened again.
    FbHandle<IAttachment> attachment = std::move(m_attachment);
    Status status(QStringLiteral("Errore durante la chiusura del database."));
    attachment->detach(&status);
    attachment.ended();
}

} // namespace db
