#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QWidget;

// Downloads files over HTTPS, one after the other, while a modal progress window shows the file name, the
// bytes received and the percentage and offers "Annulla". Each call returns when its transfers have ended.
//
// Safety rules every transfer obeys:
// - only https, or plain http to a loopback host (local tests); TLS errors are failures;
// - a redirect is followed only to an address these rules accept;
// - a file larger than its announced size, or than MaxFileBytes, is cut off and fails;
// - a transfer that receives nothing for the stall timeout fails;
// - a file that fails is removed from the disk.
// After a failure, failure() tells what went wrong with which file, for the caller's message and the log.
class Downloader
{
public:
    enum class Failure
    {
        None,
        RefusedUrl,  // the address, or a redirect, breaks the rules above
        TooLarge,    // more than the announced size or the cap arrived (or was announced by the server)
        Cancelled,   // "Annulla", or the progress window closed
        NoAnswer,    // no connection, a TLS error, the stall timeout: the server was not reached
        ServerError, // the server answered with an HTTP error status (a missing file)
        CannotWrite  // the target could not be created or written
    };
    struct FailureInfo
    {
        Failure kind = Failure::None;
        QString url;    // without user name and password: fit for a log
        QString target; // the local path
        qint64 limit = 0;
        QString detail; // for the log: the network layer's text, the HTTP status, the bytes received
    };

    static constexpr qint64 MaxFileBytes = qint64(512) * 1024 * 1024;
    static constexpr int DefaultStallTimeoutMs = 30000;

    explicit Downloader(QWidget* owner = nullptr);
    ~Downloader();

    // The progress window's title.
    void setTitle(const QString& title) { m_title = title; }
    // The texts of the progress window are read from this file when it exists (section "Download"; keys
    // "Connecting", "File", "Progress" with %1 received, %2 total, %3 percent, "Received" with %1
    // received, and "Cancel"); otherwise the Italian defaults are used.
    void setLanguageFile(const QString& path) { m_languageFile = path; }
    void setStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }

    // Whether the address may be fetched at all.
    static bool isAllowedUrl(const QUrl& url);

    // One file, with the progress window.
    bool download(const QString& url, const QString& target, qint64 maxBytes = MaxFileBytes);

    // A queue of files fetched in one go: false when any of them fails (the rest are then not fetched).
    // `announcedSize` above 0 is the expected size and the most that will be accepted.
    void clearFiles() { m_queue.clear(); }
    void addFile(const QString& url, const QString& target, qint64 announcedSize = 0);
    bool downloadFiles();

    // What made the last download() or downloadFiles() fail (kind None after a success).
    const FailureInfo& failure() const { return m_failure; }

private:
    struct Item
    {
        QString url;
        QString target;
        qint64 limit;
        qint64 announced;
    };
    bool fetch(const Item& item, int index, int count);
    QString text(const char* key, const QString& fallback) const;

    QWidget* m_owner;
    QNetworkAccessManager* m_network;
    QString m_title;
    QString m_languageFile;
    int m_stallTimeoutMs = DefaultStallTimeoutMs;
    QList<Item> m_queue;
    FailureInfo m_failure;
};
