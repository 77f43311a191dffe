/*
 * Fetches files one at a time through fetch(), which truncates the target, builds a modal progress
 * window, sends a GET and runs a local event loop until the reply finishes. Handlers on the reply
 * check each redirect, enforce the size limit from the announced length and from the bytes
 * counted, write each chunk and update the progress. The cancel button and closing the window
 * abort the reply. After the loop, buffered bytes are written, the HTTP status and network error
 * are sorted into a Failure, m_failure keeps kind and detail, and a failed target is deleted.
 * download() and downloadFiles() reset m_failure first; downloadFiles() stops at the first item
 * that fails.
 */
#include "Downloader.h"

#include "core/SettingsFile.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The progress window's title until setTitle() replaces it.
QString defaultTitle()
{
    return QStringLiteral("Aggiornamento...");
}

} // namespace

// m_network is owned here and deleted in the destructor; m_owner only parents the progress window
// and may be null.
Downloader::Downloader(QWidget* owner)
    : m_owner(owner), m_network(new QNetworkAccessManager), m_title(defaultTitle())
{
}

Downloader::~Downloader()
{
    delete m_network;
}

bool Downloader::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // A host name that is not an IP literal gives a null address, so any other plain-http host is
    // refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The language file is read again on each call; a missing file, a missing key or an empty value
// all give the fallback.
QString Downloader::text(const char* key, const QString& fallback) const
{
    if (m_languageFile.isEmpty() || !QFileInfo::exists(m_languageFile))
        return fallback;
    const QString value = core::SettingsFile(m_languageFile)
                              .readString(QStringLiteral("Download"), QLatin1String(key), QString());
    return value.isEmpty() ? fallback : value;
}

bool Downloader::download(const QString& url, const QString& target, qint64 maxBytes)
{
    m_failure = {};
    // The caller's maximum is clamped to MaxFileBytes; announced stays 0, so the progress relies
    // on the server's Content-Length. A count of 1 keeps the "(n/m)" suffix off the label.
    return fetch({url, target, qMin(maxBytes, MaxFileBytes), 0}, 0, 1);
}

void Downloader::addFile(const QString& url, const QString& target, qint64 announcedSize)
{
    // A positive size is both the limit and the progress total: 2000 gives limit 2000 and
    // announced 2000; 0 or less gives limit MaxFileBytes and announced 0.
    const qint64 limit = announcedSize > 0 ? qMin(announcedSize, MaxFileBytes) : MaxFileBytes;
    m_queue.append({url, target, limit, announcedSize > 0 ? announcedSize : 0});
}

// The queue is kept after the call, whatever the result; only clearFiles() empties it.
bool Downloader::downloadFiles()
{
    m_failure = {};
    for (int i = 0; i < m_queue.size(); ++i) {
        if (!fetch(m_queue[i], i, int(m_queue.size())))
            return false;
    }
    return true;
}

bool Downloader::fetch(const Item& item, int index, int count)
{
    const QUrl url(item.url, QUrl::StrictMode);
    // Filled before any check so that every return names this item's address, target and limit;
    // kind is set where a failure is found or, at the end, from `stopped`.
    m_failure = {Failure::None, url.toString(QUrl::RemoveUserInfo), item.target, item.limit, QString()};
    if (!isAllowedUrl(url)) {
        m_failure.kind = Failure::RefusedUrl;
        return false;
    }
    // Truncated before any network traffic; once it is open, every later failure deletes it at the
    // end.
    QFile file(item.target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failure.kind = Failure::CannotWrite;
        m_failure.detail = file.errorString();
        return false;
    }

    QDialog window(m_owner);
    window.setObjectName(QStringLiteral("downloadProgress"));
    window.setWindowTitle(m_title);
    window.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&window);
    const QString fileName = QFileInfo(item.target).fileName();
    QString fileText = text("File", QStringLiteral("File: %1"));
    // A language-file text without a %1 gets one appended, so arg() still inserts the file name.
    if (!fileText.contains(QLatin1String("%1")))
        fileText += QStringLiteral(" %1");
    auto* fileLabel = new QLabel(fileText.arg(fileName), &window);
    fileLabel->setObjectName(QStringLiteral("fileLabel"));
    if (count > 1)
        fileLabel->setText(fileLabel->text() + QStringLiteral(" (%1/%2)").arg(index + 1).arg(count));
    auto* bytesLabel = new QLabel(text("Connecting", QStringLiteral("Connessione in corso...")), &window);
    bytesLabel->setObjectName(QStringLiteral("bytesLabel"));
    auto* bar = new QProgressBar(&window);
    bar->setRange(0, 100);
    bar->setValue(0);
    auto* cancel = new QPushButton(text("Cancel", QStringLiteral("Annulla")), &window);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(fileLabel);
    layout->addWidget(bytesLabel);
    layout->addWidget(bar);
    layout->addWidget(cancel, 0, Qt::AlignRight);

    QNetworkRequest request(url);
    // Under this policy Qt follows a redirect only after redirectAllowed() is emitted, so the
    // redirected handler below decides each hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Qt aborts the transfer when no data moves for this many milliseconds; it then ends as
    // NoAnswer.
    request.setTransferTimeout(m_stallTimeoutMs);
    QNetworkReply* reply = m_network->get(request);

    // The first reason to stop wins: the abort that follows it reports a cancel of its own.
    Failure stopped = Failure::None;
    qint64 received = 0;
    const QString progressText = text("Progress", QStringLiteral("%1 di %2 byte (%3%)"));
    const QString receivedText = text("Received", QStringLiteral("%1 byte"));
    // The handlers capture locals by reference; they run inside loop.exec(), while those locals
    // are alive.
    const auto refuse = [&](Failure why) {
        if (stopped == Failure::None)
            stopped = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& next) {
        if (isAllowedUrl(next)) {
            emit reply->redirectAllowed();
        } else {
            m_failure.detail = QStringLiteral("rinvio a %1").arg(next.toString(QUrl::RemoveUserInfo));
            refuse(Failure::RefusedUrl);
        }
    });
    // Refuses as soon as the headers announce more than the limit, before the body arrives; a
    // missing Content-Length passes here and the byte count in readyRead guards instead.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > item.limit) {
            m_failure.detail = QStringLiteral("il server annuncia %1 byte").arg(length.toLongLong());
            refuse(Failure::TooLarge);
        }
    });
    // The count is checked before writing, so the chunk that crosses the limit never reaches the
    // file: with limit 1000, 900 bytes received and a chunk of 200, the total of 1100 is refused.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > item.limit) {
            m_failure.detail = QStringLiteral("ricevuti più di %1 byte").arg(item.limit);
            refuse(Failure::TooLarge);
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            m_failure.detail = file.errorString();
            refuse(Failure::CannotWrite);
        }
        // A positive announced size takes precedence over Content-Length. With 250 of 1000 bytes
        // the bar shows 25; qMin caps it at 100 when more than the total arrives.
        qint64 total = item.announced;
        if (total <= 0) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            total = length.isValid() ? length.toLongLong() : 0;
        }
        if (total > 0) {
            const int percent = int(qMin<qint64>(100, received * 100 / total));
            bar->setValue(percent);
            bytesLabel->setText(progressText.arg(received).arg(total).arg(percent));
        } else {
            // With no known total, the range 0..0 turns the bar into a busy indicator and only the
            // byte count is shown.
            bar->setRange(0, 0);
            bytesLabel->setText(receivedText.arg(received));
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, reply, [&] { refuse(Failure::Cancelled); });
    // Closing the window with its title bar button is a cancel too.
    QObject::connect(&window, &QDialog::rejected, reply, [&] { refuse(Failure::Cancelled); });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    window.show();
    // The loop is entered only while the reply is unfinished, since a finished reply would not
    // send finished again to quit it.
    if (!reply->isFinished())
        loop.exec();
    window.hide();

    // Data still buffered when the reply finished goes through the same limit and write checks as
    // a chunk in readyRead.
    if (stopped == Failure::None && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (received > item.limit) {
            m_failure.detail = QStringLiteral("ricevuti più di %1 byte").arg(item.limit);
            stopped = Failure::TooLarge;
        } else if (file.write(rest) != rest.size()) {
            m_failure.detail = file.errorString();
            stopped = Failure::CannotWrite;
        }
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (stopped == Failure::None) {
        // A 404 gives ServerError with the status in the detail; 1xx and any status from 300
        // upward count as errors, and 0 means no HTTP answer was parsed.
        if (status >= 300 || (status > 0 && status < 200)) {
            stopped = Failure::ServerError;
            m_failure.detail = QStringLiteral("stato HTTP %1").arg(status);
        } else if (reply->error() != QNetworkReply::NoError || status == 0) {
            // Includes a transfer broken off after a 200: what arrived is not the whole file.
            stopped = Failure::NoAnswer;
            m_failure.detail = reply->errorString();
        }
    }
    reply->deleteLater();
    file.close();
    m_failure.kind = stopped;
    if (stopped == Failure::None)
        return true;
    // The file was closed just above, so the partial download is removed from disk.
    file.remove();
    return false;
}
