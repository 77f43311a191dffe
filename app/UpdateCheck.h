#pragma once

#include "core/Version.h"
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class Downloader;
class QWidget;

// The version of this program, as the update check compares it with the one on offer: the product version
// of the build data.
inline constexpr const char* ProductVersion = core::version::productVersion;

// The update check of the "Controlla aggiornamenti..." command: fetches the descriptor named by the
// setting [Update] DescriptorUrl with its minisign signature, and reads it only once the signature holds
// against [Update] PublicKey; compares the version it offers with ours and, if the user agrees, downloads
// the files it lists, each with its signature, checks every signature and only then starts the program it
// names.
//
// What the maker signs (only the prehashed form "ED"; the trusted comment is the one the release manager
// gives with `minisign -S -t`, words separated by single spaces, each key once, other keys ignored):
//   dpssetup.inf   tutelio-update version=1.2.3.0 files=setup.deb,dati.tar
//   each file      tutelio-update version=1.2.3.0 file=setup.deb
// `version` is the descriptor's "newversion", `files` the names of its file sections in order (sections
// with an empty url left out; nothing after "=" when there are none; so a name can hold neither "," nor a
// space). A descriptor whose text disagrees with its comment is refused; a file whose comment names
// another version or name is treated as a bad signature, so an older signed installer cannot be passed
// off under a newer descriptor.
//
// The files of one check go to a private folder (owner only) under the user's cache folder,
// $XDG_CACHE_HOME/Tutelio/aggiornamenti/ (~/.cache/...), not the temporary folder, which may be mounted
// noexec.
class UpdateCheck
{
public:
    using Version = std::array<quint16, 4>;

    static constexpr char DescriptorName[] = "dpssetup.inf";
    static constexpr char SignatureSuffix[] = ".minisig";
    static constexpr char DefaultDescriptorUrl[] = "https://www.norvallo.it/tutelio/update/dpssetup.inf";
    // The public half of the maker's update-signing key (key id DBE32EBE47771E7B).
    static constexpr char DefaultPublicKey[] = "RWR7HndHvi7j2yjnL6na/k9O9Nfep24+6d57aqBRExgfcRzNdLDB2TwI";
    // [Update] TimeoutSeconds: how long a transfer may receive nothing before it fails.
    static constexpr int DefaultStallTimeoutSeconds = 30;
    static constexpr int MinStallTimeoutSeconds = 1;
    static constexpr int MaxStallTimeoutSeconds = 600;
    // A descriptor whose "count" is above this is refused: no update of ours has more files.
    static constexpr int MaxFiles = 16;
    // The folder of a check that started an installer is kept for it; the next check removes such folders
    // once they are this old.
    static constexpr int LeftoverDays = 1;
    // The tag that opens every trusted comment of ours.
    static constexpr char CommentTag[] = "tutelio-update";

    // Said when there is no newer version or the server could not be reached (or the user cancelled).
    static const QString NoUpdateText;

    // The command's handler: runs the check and tells the user when there is nothing to install or why
    // nothing was installed.
    static void CheckUpdateExecute(QWidget* mainWindow);

    // Up to four components separated by "." (or else ","); missing ones repeat the last text. Throws
    // core::Error when a component is not an integer.
    static Version ParseVersion(const QString& text);
    // Component by component, first to last.
    static bool isNewer(const Version& offered, const Version& current);

    // The stall timeout for the text of [Update] TimeoutSeconds: a whole number of seconds within the bounds
    // as it is; above them the upper bound; anything else (nothing, no number, zero or less) the default.
    // A value not taken as written is logged with the value taken.
    static int stallTimeoutSeconds(const QString& text);

    // The last "/"-separated tail of the URL that contains a "." (empty when none does).
    static QString UrlFileName(const QString& url);
    // A name usable inside the download folder: no "/", not "." nor "..", not empty.
    static bool isPlainFileName(const QString& name);

    // <XDG cache>/Tutelio/aggiornamenti: the folders of the checks are made in it. Empty without a cache
    // folder.
    static QString downloadRoot();

    explicit UpdateCheck(QWidget* owner);
    ~UpdateCheck();

    // False when there is no newer version or anything failed (failureMessage() then says which); true
    // when the user declined or the update's action ran.
    bool RunUpdate(const QString& descriptorUrl, const QString& localName, const QString& currentVersion);

    // After RunUpdate returned false: the sentence for the user (NoUpdateText when nothing went wrong
    // beyond "nothing new" or "no server"), and whether it reports a refusal rather than that.
    QString failureMessage() const { return m_failure; }
    bool refused() const { return m_failure != NoUpdateText; }

    // The folder of this check, with a trailing "/" (empty before RunUpdate made it).
    QString downloadFolder() const { return m_folder; }

private:
    struct Listed
    {
        QString url;
        qint64 size;
        QString name;
        QString signature;
    };

    bool makeFolder();
    bool CheckDescriptor(const QString& url, const QString& localName, const QString& currentVersion);
    // Downloads the descriptor and its signature and verifies it; `comment` gets the trusted comment.
    bool verifyDescriptor(const QString& url, const QString& localName, QByteArray& comment);
    // The verified text against its trusted comment, the cap on files, the names of the files.
    bool checkSignedText(const QByteArray& comment, const QString& localName);
    bool QueueUpdateFiles();
    bool verifyFiles();
    bool RunUpdateAction();
    static void RunAndWait(const QString& program, const QStringList& arguments, const QString& folder);

    // Records why the check ends (the user's sentence) and logs it with `detail`, the technical reason.
    bool fail(const QString& message, const QString& detail);
    // The same for a download that did not complete.
    bool downloadFailed(const QString& what);

    QString descriptorValue(const char* section, const char* key, const QString& def) const;
    qint64 descriptorInteger(const char* section, const char* key, qint64 def) const;

    QWidget* m_owner;
    std::unique_ptr<Downloader> m_downloader;
    QString m_folder;     // with a trailing "/"
    QString m_descriptor; // its local path
    Version m_offered{};  // the version of the signed descriptor
    qint64 m_count = 0;   // "count" of section "files"
    QList<Listed> m_listed;
    QSet<QString> m_verified; // names of listed files whose signature held
    QString m_failure = NoUpdateText;
    bool m_started = false;
};
