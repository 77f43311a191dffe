#include "ProgramFonts.h"

#include "core/WholeFile.h"

#include <QDir>
#include <QFontDatabase>
#include <QtEndian>

int ProgramFonts::installTahoma(const QStringList& folders)
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return -1;
    // The regular face alone. Wine's bold face has outlines hardly heavier than the regular ones: the
    // pages' required labels, which are bold, would not stand out. Qt emboldens the regular face instead.
    for (const QString& folder : folders) {
        std::optional<QByteArray> font =
            core::WholeFile::read(QDir(folder).filePath(QStringLiteral("tahoma.ttf")), nullptr);
        if (!font)
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(asWindowsLaysItOut(std::move(*font)));
        if (id >= 0)
            return id;
    }
    return -1;
}

QStringList ProgramFonts::tahomaFolders()
{
    return {QStringLiteral("/usr/share/wine/fonts")};
}

QByteArray ProgramFonts::asWindowsLaysItOut(QByteArray font)
{
    // The sfnt table directory: a 12-byte header, then 16 bytes per table (tag, checksum, offset, length).
    constexpr qsizetype kHeader = 12;
    constexpr qsizetype kRecord = 16;
    constexpr qsizetype kFsSelection = 62; // in the OS/2 table
    constexpr quint16 kUseTypoMetrics = 0x0080;
    if (font.size() < kHeader)
        return font;
    const quint32 version = qFromBigEndian<quint32>(font.constData());
    if (version != 0x00010000 && version != 0x74727565) // TrueType outlines, "true" on older Macs
        return font;
    const quint16 tables = qFromBigEndian<quint16>(font.constData() + 4);
    if (font.size() < kHeader + tables * kRecord)
        return font;
    for (quint16 i = 0; i < tables; ++i) {
        char* record = font.data() + kHeader + i * kRecord;
        const QByteArray tag(record, 4);
        if (tag == "OS/2") {
            const quint32 offset = qFromBigEndian<quint32>(record + 8);
            if (qsizetype(offset) + kFsSelection + 2 <= font.size()) {
                char* field = font.data() + offset + kFsSelection;
                qToBigEndian<quint16>(qFromBigEndian<quint16>(field) & ~kUseTypoMetrics, field);
            }
        } else if (tag == "EBDT" || tag == "EBLC" || tag == "EBSC") {
            // An unknown tag is skipped by every reader; the table's bytes stay where they are.
            record[0] = 'x';
        }
    }
    return font;
}
