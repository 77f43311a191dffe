#pragma once

#include "ReportDataSource.h"
#include "ReportLayout.h"
#include "richtext/qt/RtfRendering.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace report {

// A report ready for the preview, the printer and the files: the pages as the bridge renders them, and the
// same report as RTF and as HTML.
struct PreparedReport
{
    QString title;
    // body, header and footer, page; the preview pages it with RtfPagedLayout
    richtext::RtfRendering rendering;
    // The report as an RTF document (the rendering written back through RtfTextWriter with the layout's page,
    // header and footer) and as HTML (a table report as an HTML table). Both read rendering.body as it is
    // then (edits included): call them while that body lives, also after the rendering was handed over to an
    // RtfPagedLayout.
    std::function<QByteArray()> toRtf;
    std::function<QString()> toHtml;
    // The report shows passwords: every file of it is written readable by its owner only.
    bool holdsPasswords = false;
};

// Prepares a report: for every row of the master band's data source, the band's objects in order (rich
// text, text, a table, page breaks), with the placeholders in square brackets resolved.
class ReportEngine
{
public:
    // The value of a placeholder for a row, its name given in upper case; nothing to let the engine look
    // for a column of that name in the band's data source (and then leave it empty).
    using Variables = std::function<std::optional<QString>(const QString& upperName, int row)>;
    // The RTF of a rich-text object for a row (the letter of that row's person); by default the engine
    // reads the object's own file. Throws core::Error (Italian, naming the file) when it cannot.
    using RichText = std::function<QByteArray(const ReportLayout::Object& object, int row)>;

    // `dataSources` by the names the layout's bands use ("FrIncaricati", "frDBFigure"). Throws core::Error
    // with an Italian message when a band names a source that is not given, or a rich text cannot be read.
    static PreparedReport
    prepare(const ReportLayout& layout,
            const std::function<const ReportDataSource*(const QString& name)>& dataSources,
            const Variables& variables = {}, const RichText& richText = {});
};

} // namespace report
