// Reads arbitrary bytes as the settings file, then writes one key into it. The input is
// "section\0key\0value\0file bytes": a read must never fail whatever the file holds, and a write must either
// read back as written, leaving every other section as it read before, or refuse and leave the file's bytes
// untouched.
#include "core/Error.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace core;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Inputs beyond this only repeat what smaller ones exercise, at a cost that grows with every run.
constexpr size_t kMaxInput = 16 * 1024;

QString filePath()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fuzz-settings-XXXXXX"));
    return folder.filePath(QStringLiteral("tutelio.ini"));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A key the program itself would use: a name of letters, digits and underscores. Other keys ("a=b",
// "[x", ";x") cannot round-trip by the format's own rules and are never written by the program.
bool plainKey(const QString& key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

// A value that reads back unchanged: no blanks at either end (they are trimmed) and not wrapped in a
// matching pair of quotes (they are taken off).
bool plainValue(const QString& value)
{
    if (SettingsFile::trimBlanks(value) != value)
        return false;
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return false;
    return !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

// The first section header of the file other than `section`, if any.
QString otherSection(const QByteArray& bytes, const QString& section)
{
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = SettingsFile::trimBlanks(QString::fromLatin1(raw));
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
        const QString name = SettingsFile::trimBlanks(close > 0 ? line.mid(1, close - 1) : line.mid(1));
        if (QString::compare(name, section, Qt::CaseInsensitive) != 0)
            return name;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\0');
    if (parts.size() < 4)
        return 0;
    const QString section = QString::fromLatin1(parts.at(0));
    const QString key = QString::fromLatin1(parts.at(1));
    const QString value = QString::fromUtf8(parts.at(2));
    const QByteArray fileBytes = input.mid(parts.at(0).size() + parts.at(1).size() + parts.at(2).size() + 3);

    const QString path = filePath();
    writeBytes(path, fileBytes);
    SettingsFile settings(path);
    settings.readSection(section);
    const QString other = otherSection(fileBytes, section);
    const SettingsFile::Pairs otherBefore = settings.readSection(other);

    const bool writable = plainKey(key) && plainValue(value) && !section.contains(QLatin1Char('\n'))
                          && !section.contains(QLatin1Char('\r')) && !section.contains(QLatin1Char(']'))
                          && SettingsFile::trimBlanks(section) == section && !section.isEmpty();
    try {
        settings.writeString(section, key, value);
    } catch (const Error&) {
        // Refused (text outside Windows-1252, a line break): nothing may have changed.
        check(readBytes(path) == fileBytes);
        return 0;
    }
    if (writable) {
        check(settings.readString(section, key, QStringLiteral("\x01missing")) == value);
        if (!other.isEmpty())
            check(settings.readSection(other) == otherBefore);
    }
    return 0;
}
