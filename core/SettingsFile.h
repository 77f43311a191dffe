#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace core {

// The program's INI file, read and written with the rules of the Windows private-profile functions:
// section and key names match without regard to case and the first match wins; names and values are
// trimmed; a value in matching quotes reads without them. The file is Windows-1252 and is opened, read or
// written and closed within each call: nothing is cached, so an edit made outside the program between two
// calls is seen by the second.
//
// The file holds the titolare's password: it is created owner-only, and an existing file found readable or
// writable by group or others loses those rights at the first read or write.
class SettingsFile
{
public:
    using Pairs = QList<QPair<QString, QString>>;

    // The running executable's path with its extension replaced by ".ini" (appended when the file name has
    // none). Derived at every call, so a moved program folder is followed at once.
    static QString defaultPath();

    explicit SettingsFile(QString path = defaultPath());

    const QString& path() const { return m_path; }

    // `def` when the file, the section or the key is missing. A key present with an empty value reads "".
    QString readString(const QString& section, const QString& key, const QString& def) const;

    // Every key of the first matching section in file order, values read as readString() reads them;
    // empty when the section or the file is missing.
    Pairs readSection(const QString& section) const;

    // The value of the first key in `pairs` matching `key`, as readString() would choose it.
    static std::optional<QString> find(const Pairs& pairs, const QString& key);

    // Sets one key. Every other line of the file keeps its bytes; a missing key is added after the last
    // entry of its section, a missing section at the end of the file, a missing file is created
    // owner-only (it holds a password). Throws Error naming the key when the text is not Windows-1252,
    // and Error "Impossibile scrivere il file delle impostazioni "<path>": <reason>" when the file cannot
    // be written (the reason worded by FileError); in both cases the file on
    // disk is left as it was.
    void writeString(const QString& section, const QString& key, const QString& value);

    // Sets several keys of one section in a single rewrite of the file, in the given order: either all of
    // them reach the disk or none does.
    void writeStrings(const QString& section, const Pairs& pairs);

    // Blanks are spaces, tabs and control characters; QString::trimmed() would also eat the no-break space,
    // a Windows-1252 character a value may legitimately end with.
    static QString trimBlanks(const QString& text);

private:
    QString m_path;
};

} // namespace core
