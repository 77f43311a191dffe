#pragma once

#include "core/DocumentFormat.h"
#include "report/ReportEngine.h"
#include "report/TableDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The documents made of tables (the register of processing activities, the breach register) in every format
// they are read in. One path for the windows' preview and export and for tutelio-genera: the document is
// written as RTF (A4 landscape, each table a real table whose header row repeats on every page), and PDF and
// ODT are that RTF rendered and paged as the DPS is; HTML is written from the tables; ODS and CSV come from
// the spreadsheet writers. Needs a QGuiApplication for PDF and ODT (the offscreen platform will do).
class TableDocumentExport
{
public:
    using Format = core::DocumentFormat::Format;

    // What an empty required item prints as; RTF and HTML show it in bold red wherever it stands in a cell.
    static const QString& missingText();

    // The format of a file name's extension (case ignored; ".htm" is HTML); nothing for any other.
    static std::optional<Format> formatOf(const QString& path);
    // The extensions, in the order a save dialog offers them: pdf rtf odt html ods csv.
    static QStringList extensions();

    // The whole file of `document` in `format`. CSV, a single table, holds the document's first table
    // (the heading and the further tables are in every other format). Throws core::Error (Italian) when
    // the document cannot be written in that format.
    static QByteArray write(const report::TableDocument& document, Format format);

    static QByteArray toRtf(const report::TableDocument& document);
    static QString toHtml(const report::TableDocument& document);

    // The document ready for the report preview (pages, print, and its RTF and HTML).
    static report::PreparedReport prepare(const report::TableDocument& document);
};
