#include "SettingsFile.h"

#include "Error.h"
#include "FileError.h"
#include "FileRights.h"
#include "ProgramFolder.h"
#include "Text1252.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace core {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// One line of the file. `raw` keeps the exact bytes with the line's own terminator (none on a last line
// that has none), so lines that a write does not touch go back to disk unchanged.
struct Line
{
    QByteArray raw;
    QString text;
};

enum class Kind
{
    Other,
    Section,
    Entry
};

struct Parsed
{
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

} // namespace

QString SettingsFile::trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

namespace {

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

Parsed parse(const QString& text)
{
    Parsed result;
    const QString line = SettingsFile::trimBlanks(text);
    if (line.isEmpty() || line.front() == QLatin1Char(';'))
        return result;
    if (line.front() == QLatin1Char('[')) {
        const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
        result.kind = Kind::Section;
        result.name = SettingsFile::trimBlanks(close > 0 ? line.mid(1, close - 1) : line.mid(1));
        return result;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return result;
    result.kind = Kind::Entry;
    result.name = SettingsFile::trimBlanks(line.left(equals));
    result.value = unquote(SettingsFile::trimBlanks(line.mid(equals + 1)));
    return result;
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QList<Line> splitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        Line line;
        line.raw = bytes.mid(start, end - start);
        QByteArray content = line.raw;
        if (content.endsWith('\n'))
            content.chop(1);
        if (content.endsWith('\r'))
            content.chop(1);
        line.text = Text1252::decode(content);
        lines.append(line);
        start = end;
    }
    return lines;
}

// The index of the first header matching `section`, or -1.
qsizetype findSection(const QList<Line>& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed parsed = parse(lines.at(i).text);
        if (parsed.kind == Kind::Section && sameName(parsed.name, section))
            return i;
    }
    return -1;
}

// The index just past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const QList<Line>& lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && parse(lines.at(i).text).kind != Kind::Section)
        ++i;
    return i;
}

QByteArray encodeLine(const QString& text, const QString& what)
{
    // A line break inside a name or value would end the line early and let the rest be read as a key or
    // a section of its own.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw Error(QStringLiteral("Il testo di \"%1\" non può contenere interruzioni di riga.").arg(what));
    return Text1252::encode(text, what) + kCrLf;
}

void terminateLastLine(QList<Line>& lines)
{
    if (!lines.isEmpty() && !lines.last().raw.endsWith('\n'))
        lines.last().raw += kCrLf;
}

void setKey(QList<Line>& lines, const QString& section, const QString& key, const QString& value)
{
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        const QString headerText = QLatin1Char('[') + section + QLatin1Char(']');
        const QString entryText = key + QLatin1Char('=') + value;
        const QByteArray headerBytes = encodeLine(headerText, section);
        const QByteArray entryBytes = encodeLine(entryText, key);
        terminateLastLine(lines);
        if (!lines.isEmpty() && !SettingsFile::trimBlanks(lines.last().text).isEmpty())
            lines.append({kCrLf, QString()});
        lines.append({headerBytes, headerText});
        lines.append({entryBytes, entryText});
        return;
    }

    const qsizetype end = sectionEnd(lines, header);
    qsizetype lastFilled = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        const Parsed parsed = parse(lines.at(i).text);
        if (parsed.kind == Kind::Entry && sameName(parsed.name, key)) {
            // The key keeps the spelling it has in the file.
            const QString text = parsed.name + QLatin1Char('=') + value;
            lines[i] = {encodeLine(text, key), text};
            return;
        }
        if (!SettingsFile::trimBlanks(lines.at(i).text).isEmpty())
            lastFilled = i;
    }
    const QString text = key + QLatin1Char('=') + value;
    const QByteArray bytes = encodeLine(text, key);
    if (!lines.at(lastFilled).raw.endsWith('\n'))
        lines[lastFilled].raw += kCrLf;
    lines.insert(lastFilled + 1, {bytes, text});
}

// `device` is the file that failed; reading the current file is part of writing it.
[[noreturn]] void unableToWrite(const QString& path, const QString& reason)
{
    throw Error(QStringLiteral("Impossibile scrivere il file delle impostazioni \"%1\": %2")
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason));
}

} // namespace

QString SettingsFile::defaultPath()
{
    const QString executable = QFileInfo(ProgramFolder::executablePath()).fileName();
    const qsizetype dot = executable.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? executable.left(dot) : executable;
    return ProgramFolder::settingsFile(base + QStringLiteral(".ini"));
}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return find(readSection(section), key).value_or(def);
}

SettingsFile::Pairs SettingsFile::readSection(const QString& section) const
{
    Pairs pairs;
    FileRights::keepOwnerOnly(m_path);
    // An unreadable file reads as a missing one, as the private-profile functions treat it; so does a
    // path to something that is not a file, or a file past the cap (writing to it is refused).
    const std::optional<QByteArray> bytes = WholeFile::read(m_path, nullptr);
    if (!bytes)
        return pairs;
    const QList<Line> lines = splitLines(*bytes);
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return pairs;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Parsed parsed = parse(lines.at(i).text);
        if (parsed.kind == Kind::Entry)
            pairs.append({parsed.name, parsed.value});
    }
    return pairs;
}

std::optional<QString> SettingsFile::find(const Pairs& pairs, const QString& key)
{
    for (const auto& [name, value] : pairs) {
        if (sameName(name, key))
            return value;
    }
    return std::nullopt;
}

void SettingsFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeStrings(section, {{key, value}});
}

void SettingsFile::writeStrings(const QString& section, const Pairs& pairs)
{
    const bool exists = QFileInfo::exists(m_path);
    QList<Line> lines;
    if (exists) {
        // QSaveFile carries the permissions over: tightened first, the new file never has wider ones.
        FileRights::keepOwnerOnly(m_path);
        QString reason;
        const std::optional<QByteArray> current = WholeFile::read(m_path, &reason);
        if (!current)
            unableToWrite(m_path, reason);
        lines = splitLines(*current);
    }

    // Every line is encoded before the disk is touched, so text that cannot be held changes nothing.
    for (const auto& [key, value] : pairs)
        setKey(lines, section, key, value);

    QByteArray bytes;
    for (const Line& line : std::as_const(lines))
        bytes += line.raw;

    // QSaveFile refuses a read-only file itself, although the rename it ends with would replace it.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        unableToWrite(m_path, FileError::reason(m_path, FileError::Access::Write, &file));
    // The permissions go on the temporary file, so the password is never readable by others, not even
    // for a moment. An existing file's permissions are carried over by QSaveFile itself.
    if (!exists && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        unableToWrite(m_path, FileError::reason(m_path, FileError::Access::Write, &file));
    if (file.write(bytes) != bytes.size() || !file.commit())
        unableToWrite(m_path, FileError::reason(m_path, FileError::Access::Write, &file));
}

} // namespace core
