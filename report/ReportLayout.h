#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <vector>

namespace report {

// A report layout as read from its file: the page, a page header and footer, and one master band over a
// named data source whose objects are printed once per row. The file format is described in
// dist/reports/README.md.
class ReportLayout
{
public:
    struct Column
    {
        QString field; // the data source column
        QString title; // the header cell
        int width = 0; // twips
        // The face of the column's cells (not of its title), as `Object::fonts`; empty: the table's.
        QStringList fonts;
    };

    struct Object
    {
        enum Kind
        {
            Text,     // a paragraph of text with [NAME] placeholders; bold, size, alignment
            RichText, // an RTF text (a letter); `file` relative to the program folder, may be empty
            Table,    // one row per data row, a header row repeated on every page
            PageBreak,
        };
        Kind kind = Text;
        QString name;
        QString text;      // Text
        QString file;      // RichText
        bool bold = false; // Text
        int halfPoints = 22;
        Qt::Alignment alignment = Qt::AlignLeft;
        // Text and Table: the face, as font families in order of preference, the last of which may be a
        // generic "serif", "sans-serif" or "monospace"; empty: the document's default face.
        QStringList fonts;
        QList<Column> columns; // Table
    };

    struct Band
    {
        QString dataSource;           // "FrIncaricati"
        bool pageBreakPerRow = false; // each row after the first starts a new page
        std::vector<Object> objects;
    };

    QString title;
    // The file the layout was read from (the name given to parse()), for messages about it.
    QString fileName;
    int paperWidth = 11906, paperHeight = 16838; // twips (A4)
    int marginLeft = 1134, marginRight = 1134, marginTop = 1134, marginBottom = 1134;
    // Distance of the header's top from the paper's top edge and of the footer's bottom from the bottom edge.
    int headerY = 567, footerY = 567;
    // Header and footer texts: [PAGE] and [PAGES] stand for the page number and count, other placeholders
    // are resolved with row -1.
    QString header;
    QString footer;
    Band band;

    // Reads a layout file. Throws core::Error with an Italian message naming the file: missing or
    // unreadable, not well-formed (with the line), or invalid (an unknown element, no band, a band without a
    // data source...).
    static ReportLayout read(const QString& path);
    static ReportLayout parse(const QByteArray& xml, const QString& fileName);
};

} // namespace report
