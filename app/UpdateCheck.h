#pragma once

#include <QSet>
#include <QString>
#include "core/Version.h"

#include <array>
#include <memory>

class Downloader;
class QWidget;

// The version of this program, as the update check compares it with the one on offer: the product version
// of the build data.
inline constexpr const char* ProductVersion = core::version::productVersion;

// The update check of the "Controlla aggiornamenti..." command: fetches the descriptor named by the
// setting [Update] DescriptorUrl into a private folder made for this check, compares the version it offers
// with ours and, if the user agrees, downloads the files it lists, each with its minisign signature, checks
// every signature against [Update] PublicKey and only then starts the program it names.
class UpdateCheck
{
public:
    using Version = std::array<quint16, 4>;

    static constexpr char DescriptorName[] = "dpssetup.inf";
    static constexpr char DefaultDescriptorUrl[] = "https://www.norvallo.it/tutelio/update/dpssetup.inf";
    // The public half of the maker's update-signing key (key id DBE32EBE47771E7B).
    static constexpr char DefaultPublicKey[] = "RWR7HndHvi7j2yjnL6na/k9O9Nfep24+6d57aqBRExgfcRzNdLDB2TwI";
    static constexpr int DefaultStallTimeoutSeconds = 30;

    // The command's handler: runs the check and tells the user when there is nothing to install.
    static void CheckUpdateExecute(QWidget* mainWindow);

    // Up to four components separated by "." (or else ","); missing ones repeat the last text. Throws
    // core::Error when a component is not an integer.
    static Version ParseVersion(const QString& text);
    // Component by component, first to last.
    static bool isNewer(const Version& offered, const Version& current);

    // The last "/"-separated tail of the URL that contains a "." (empty when none does).
    static QString UrlFileName(const QString& url);
    // A name usable inside the download folder: no "/", not "." nor "..", not empty.
    static bool isPlainFileName(const QString& name);

    explicit UpdateCheck(QWidget* owner);
    ~UpdateCheck();

    // False when there is no newer version or anything failed (the caller then tells the user); true
    // when the user declined or the update's action ran.
    bool RunUpdate(const QString& descriptorUrl, const QString& localName, const QString& currentVersion);

    // The folder of this check (empty before RunUpdate made it).
    QString downloadFolder() const { return m_folder; }

private:
    bool CheckDescriptor(const QString& url, const QString& localName, const QString& currentVersion);
    bool QueueUpdateFiles();
    bool verifyFiles();
    bool RunUpdateAction();
    static void RunAndWait(const QString& program, const QStringList& arguments, const QString& folder);

    QString descriptorValue(const char* section, const char* key, const QString& def) const;
    qint64 descriptorInteger(const char* section, const char* key, qint64 def) const;

    QWidget* m_owner;
    std::unique_ptr<Downloader> m_downloader;
    QString m_folder;     // with a trailing "/"
    QString m_descriptor; // its local path
    struct Listed
    {
        QString name;
        QString signature;
    };
    QList<Listed> m_listed;
    QSet<QString> m_verified; // names of listed files whose signature held
    bool m_started = false;
};
