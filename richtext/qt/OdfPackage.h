#pragma once

#include <QByteArray>
#include <QString>
#include <list>
#include <utility>
#include <vector>

class QXmlStreamWriter;
struct zip;
struct zip_source;

namespace richtext {

// An OpenDocument package (ODF 1.2) assembled in memory, for the text and the spreadsheet writers: the
// `mimetype` entry first and stored (readers recognise a package by its first bytes), the parts in the order
// they are added, and META-INF/manifest.xml listing them. Every failure throws core::Error (Italian).
class OdfPackage
{
public:
    enum class Compression
    {
        Deflated,
        Stored, // for what is compressed already (pictures)
    };

    explicit OdfPackage(const QString& mimeType);
    ~OdfPackage();
    OdfPackage(const OdfPackage&) = delete;
    OdfPackage& operator=(const OdfPackage&) = delete;

    void add(const QString& path, QByteArray data, const QString& mediaType,
             Compression compression = Compression::Deflated);
    // The package's bytes, manifest included. Nothing can be added afterwards.
    QByteArray finish();

    // Starts an XML part: the declaration, the root element with the name spaces both writers use and
    // office:version 1.2.
    static void startDocument(QXmlStreamWriter& xml, const char* root);
    // Ends an XML part. Throws when the writer met an error: QXmlStreamWriter stops writing at a character
    // XML 1.0 cannot hold and leaves a broken part behind, which must never reach a file.
    static void endDocument(QXmlStreamWriter& xml);
    // meta.xml: the generator, the title (when there is one) and the language (BCP 47, when given).
    static QByteArray meta(const QString& title, const QString& language = QString());
    // `text` without the characters XML 1.0 cannot hold: controls other than TAB, LF and CR, U+FFFE,
    // U+FFFF and surrogates that are not part of a pair. Text typed by users can hold them (pasted from
    // other programs); they carry nothing a reader could show.
    static QString xmlText(const QString& text);
    static bool isXmlCharacter(char32_t c);

private:
    zip_source* m_source = nullptr;
    zip* m_zip = nullptr;
    std::list<QByteArray> m_data; // libzip reads the parts' bytes only when the archive is closed
    std::vector<std::pair<QString, QString>> m_entries; // path, media type: the manifest
    QString m_mimeType;
};

} // namespace richtext
