/*
 * Opens an archive held in memory with libzip and copies every entry into `files` by name, keeping
 * the archive order in `entries`. It also notes whether mimetype is stored uncompressed, then
 * parses content.xml, styles.xml, meta.xml and the manifest into Element trees. Each Element's
 * `text` joins its own character data with that of all its descendants, so a test can compare a
 * cell's text, or a whole document's, directly. Reading and parsing problems are written into
 * Package::error as they are met, so a later problem replaces an earlier one.
 */
#pragma once

// Reads back an OpenDocument package our writers made: the archive's entries in order with libzip, and
// content.xml, styles.xml, meta.xml and the manifest as trees of elements by qualified name (the writers and
// LibreOffice use the usual prefixes).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <vector>
#include <zip.h>

namespace OdfPackageReader {

// An XML element with its attributes by qualified name and its character data, own and descendants'.
struct Element
{
    QString name;
    std::map<QString, QString> attributes;
    std::vector<Element> children;
    QString text;

    // Keys are qualified names as written in the file, such as "table:formula". An absent
    // attribute gives a null QString, which isEmpty() also reports as empty.
    QString attribute(const QString& key) const
    {
        const auto it = attributes.find(key);
        return it == attributes.end() ? QString() : it->second;
    }
    // Searches depth first in document order. A match is appended before its own descendants, so
    // nested matches follow the outer one, and this element itself is never tested.
    void collect(const QString& element, QList<const Element*>& out) const
    {
        for (const Element& child : children) {
            if (child.name == element)
                out.append(&child);
            child.collect(element, out);
        }
    }
    QList<const Element*> all(const QString& element) const
    {
        QList<const Element*> out;
        collect(element, out);
        return out;
    }
    // Builds the whole list of matches and takes its head; gives nullptr when nothing matches.
    const Element* first(const QString& element) const
    {
        const QList<const Element*> found = all(element);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The child elements named `element`, this element's own only.
    QList<const Element*> childrenNamed(const QString& element) const
    {
        QList<const Element*> out;
        for (const Element& child : children)
            if (child.name == element)
                out.append(&child);
        return out;
    }
};

// Namespace processing is off, so names keep their prefixes as written. `open` is a stack of the
// elements being built, with a nameless root at the bottom that holds the document's top elements.
// A pointer on the stack stays valid because its parent's children vector only grows after that
// element has been popped.
inline Element parseXml(const QByteArray& xml, QString* error)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    Element root;
    std::vector<Element*> open{&root};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Element& child = open.back()->children.emplace_back();
            child.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                child.attributes[a.qualifiedName().toString()] = a.value().toString();
            open.push_back(&child);
        } else if (reader.isEndElement()) {
            Element* closed = open.back();
            open.pop_back();
            // A closing element adds its gathered text to its parent's. For example,
            // <p>a<span>b</span>c</p> gives span "b" and p "a", then "ab", then "abc".
            open.back()->text += closed->text;
        } else if (reader.isCharacters()) {
            // Whitespace between elements also counts as characters, so indentation becomes part
            // of the text.
            open.back()->text += reader.text();
        }
    }
    // Only the reader's final error is kept; the tree built up to that point is still returned.
    if (reader.hasError())
        *error = reader.errorString();
    return root;
}

struct Package
{
    QByteArray raw;
    QStringList entries; // in the order of the archive
    std::map<QString, QByteArray> files;
    // Stays false when the archive has no entry named mimetype.
    bool mimetypeStored = false;
    Element content, styles, meta, manifest;
    QString error; // empty when every part was read and parsed
};

inline Package read(const QByteArray& bytes)
{
    Package package;
    package.raw = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 libzip reads `bytes` in place and never frees it. The zip handle is closed
    // before this function returns, while `bytes` is still alive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!zip) {
        package.error = QStringLiteral("not a zip archive: %1").arg(QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        // Until zip_open_from_source succeeds, the source belongs to the caller and must be freed
        // here.
        if (source)
            zip_source_free(source);
        return package;
    }
    zip_error_fini(&error);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        package.entries.append(name);
        if (name == QLatin1String("mimetype"))
            package.mimetypeStored = stat.comp_method == ZIP_CM_STORE;
        QByteArray data(qsizetype(stat.size), '\0');
        zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        // A short read records an error, but the entry is still stored, zero-filled past what was
        // read.
        if (!entry || zip_fread(entry, data.data(), stat.size) != zip_int64_t(stat.size))
            package.error = QStringLiteral("cannot read %1").arg(name);
        if (entry)
            zip_fclose(entry);
        package.files[name] = data;
    }
    zip_close(zip); // frees the source
    const std::pair<const char*, Element*> parts[] = {{"content.xml", &package.content},
                                                      {"styles.xml", &package.styles},
                                                      {"meta.xml", &package.meta},
                                                      {"META-INF/manifest.xml", &package.manifest}};
    // A part the archive lacks is looked up with operator[], which stores an empty entry in
    // `files` and hands empty bytes to the parser.
    for (const auto& [part, element] : parts) {
        QString parseError;
        *element = parseXml(package.files[QLatin1String(part)], &parseError);
        if (!parseError.isEmpty())
            package.error = QStringLiteral("%1: %2").arg(QLatin1String(part), parseError);
    }
    return package;
}

} // namespace OdfPackageReader
