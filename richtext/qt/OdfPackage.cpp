/*
 * Builds an OpenDocument package as a zip archive in memory with libzip. The constructor opens an
 * archive over an empty, growable buffer source and adds the stored `mimetype` entry. add() keeps
 * each part's bytes in m_data and registers them as zip entries, recording path and media type for
 * the manifest. finish() writes META-INF/manifest.xml from those records, closes the archive so
 * libzip writes every entry into the buffer, and reads the buffer back. The calls must come in the
 * order constructor, add() any number of times, finish() once; after finish() m_zip is null, so
 * add() and a second finish() throw.
 */
#include "OdfPackage.h"

#include "core/Error.h"

#include <QXmlStreamWriter>
#include <zip.h>

namespace richtext {

namespace {

// startDocument declares these prefixes on every XML part's root. The writers pass qualified names
// to QXmlStreamWriter as plain strings, so each prefix they use must be declared here.
const std::pair<const char*, const char*> kNamespaces[] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
};

// Every failure of the package throws this error: a fixed Italian lead-in followed by the reason,
// usually libzip's own message.
core::Error failure(const QString& why)
{
    return core::Error(QStringLiteral("Impossibile creare il pacchetto OpenDocument: %1").arg(why));
}

} // namespace

OdfPackage::OdfPackage(const QString& mimeType) : m_mimeType(mimeType)
{
    // One error record serves both calls below. It is finalised on the failure path and on the
    // success path.
    zip_error_t error;
    zip_error_init(&error);
    // A buffer source with no initial data. With ZIP_TRUNCATE the archive starts empty and its
    // bytes are written into this buffer when it is closed.
    m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_source)
        m_zip = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
    // m_zip stays null when either call failed. The destructor does not run for a constructor that
    // throws, so the source is freed here.
    if (!m_zip) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (m_source)
            zip_source_free(m_source);
        throw failure(why);
    }
    zip_error_fini(&error);
    // the archive is closed before its bytes are read: the buffer must outlive it
    zip_source_keep(m_source);

    // Added before any other part so that it is the archive's first entry, uncompressed. The media
    // type is left empty because the entry is removed from m_entries on the next line.
    add(QStringLiteral("mimetype"), mimeType.toUtf8(), QString(), Compression::Stored);
    m_entries.clear(); // the mimetype is the package itself in the manifest, not a part
}

OdfPackage::~OdfPackage()
{
    // m_zip is null once finish() has closed the archive. Otherwise zip_discard drops the
    // unfinished archive without writing anything.
    if (m_zip)
        zip_discard(m_zip);
    // This balances the zip_source_keep in the constructor, so the buffer with the finished bytes
    // lives until the package is destroyed.
    zip_source_free(m_source);
}

void OdfPackage::add(const QString& path, QByteArray data, const QString& mediaType, Compression compression)
{
    // The archive is closed once finish() has run.
    if (!m_zip)
        throw failure(QStringLiteral("il pacchetto è già chiuso"));
    // std::list never moves an element when another is appended, so the pointers already handed to
    // libzip for earlier parts stay valid until zip_close reads them.
    m_data.push_back(std::move(data));
    const QByteArray& bytes = m_data.back();
    // The final 0 means libzip does not free the bytes. m_data owns them.
    zip_source_t* source = zip_source_buffer(m_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        throw failure(QString::fromUtf8(zip_strerror(m_zip)));
    // If this fails, for example because an entry with the same path already exists, libzip has
    // not taken the source, so it is freed here.
    const zip_int64_t index = zip_file_add(m_zip, path.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw failure(QString::fromUtf8(zip_strerror(m_zip)));
    }
    // Deflated is the default. Stored fits the mimetype entry and data that is already compressed.
    const zip_int32_t method = compression == Compression::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), method, 0) < 0)
        throw failure(QString::fromUtf8(zip_strerror(m_zip)));
    // The part is recorded for the manifest only once libzip has accepted it.
    m_entries.emplace_back(path, mediaType);
}

QByteArray OdfPackage::finish()
{
    // The writer lives only in the inner scope, so it has finished with `manifest` before the
    // bytes are passed to add().
    QByteArray manifest;
    {
        QXmlStreamWriter xml(&manifest);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("manifest:manifest"));
        xml.writeAttribute(QStringLiteral("xmlns:manifest"),
                           QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
        xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        // The entry for "/" describes the package itself, with the document's MIME type. Each
        // added part follows with its own media type.
        xml.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        xml.writeAttribute(QStringLiteral("manifest:full-path"), QStringLiteral("/"));
        xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        xml.writeAttribute(QStringLiteral("manifest:media-type"), m_mimeType);
        for (const auto& [path, type] : m_entries) {
            xml.writeEmptyElement(QStringLiteral("manifest:file-entry"));
            xml.writeAttribute(QStringLiteral("manifest:full-path"), path);
            xml.writeAttribute(QStringLiteral("manifest:media-type"), type);
        }
        xml.writeEndElement();
        // Throws if the writer hit a character XML cannot hold.
        endDocument(xml);
    }
    // The manifest joins m_entries only after it has been written, so it never lists itself.
    add(QStringLiteral("META-INF/manifest.xml"), manifest, QStringLiteral("text/xml"));

    // zip_close writes every entry into the buffer source and frees the archive. m_zip is cleared
    // only on success; after a failure the destructor still discards the archive.
    if (zip_close(m_zip) < 0)
        throw failure(QString::fromUtf8(zip_strerror(m_zip)));
    m_zip = nullptr;
    QByteArray out;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The source is reopened for reading. Its size is the size of the archive just written;
    // without a valid size the bytes cannot be read.
    if (zip_source_stat(m_source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(m_source) < 0)
        throw failure(QString::fromUtf8(zip_error_strerror(zip_source_error(m_source))));
    out.resize(qsizetype(stat.size));
    const zip_int64_t read = zip_source_read(m_source, out.data(), stat.size);
    zip_source_close(m_source);
    // A short read would yield a truncated archive, so it is treated as a failure.
    if (read != zip_int64_t(stat.size))
        throw failure(QStringLiteral("lettura incompleta"));
    return out;
}

void OdfPackage::startDocument(QXmlStreamWriter& xml, const char* root)
{
    // Callers then write the part's content and must call endDocument().
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String(root));
    for (const auto& [prefix, uri] : kNamespaces)
        xml.writeAttribute(QLatin1String("xmlns:") + QLatin1String(prefix), QLatin1String(uri));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
}

void OdfPackage::endDocument(QXmlStreamWriter& xml)
{
    // writeEndDocument closes every element still open, including the root opened by
    // startDocument.
    xml.writeEndDocument();
    if (xml.hasError())
        throw failure(QStringLiteral("il testo contiene caratteri che un file XML non può contenere"));
}

// Builds meta.xml on its own writer and returns the finished bytes.
QByteArray OdfPackage::meta(const QString& title, const QString& language)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startDocument(xml, "office:document-meta");
    xml.writeStartElement(QStringLiteral("office:meta"));
    xml.writeTextElement(QStringLiteral("meta:generator"), QStringLiteral("Tutelio"));
    // A title made only of characters XML cannot hold becomes empty and is then left out entirely.
    // The language is written as given.
    const QString cleanTitle = xmlText(title);
    if (!cleanTitle.isEmpty())
        xml.writeTextElement(QStringLiteral("dc:title"), cleanTitle);
    if (!language.isEmpty())
        xml.writeTextElement(QStringLiteral("dc:language"), language);
    xml.writeEndElement();
    endDocument(xml);
    return out;
}

// The Char production of XML 1.0. For example, 0x9 and 0x1F600 pass, while 0x1, 0xFFFE and
// 0x110000 do not.
bool OdfPackage::isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString OdfPackage::xmlText(const QString& text)
{
    // the common case, text that needs nothing, is returned without a copy
    qsizetype i = 0;
    // Every surrogate ends the fast path, even one of a valid pair, because a single unit cannot
    // tell whether it is paired. Such text is then copied by the second loop.
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isSurrogate(c) || !isXmlCharacter(c))
            break;
    }
    if (i == text.size())
        return text;
    // The prefix up to i has already been checked. Reserving the full size avoids regrowth, since
    // the output is never longer than the input.
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is kept as a pair and both units are consumed. A
        // lone surrogate fails the next test and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && isXmlCharacter(c.unicode())) {
            out += c;
        }
    }
    return out;
}

} // namespace richtext
