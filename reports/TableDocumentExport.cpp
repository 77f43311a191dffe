/*
 * Builds every export of a table document from one RTF text. cellRtf and cellHtml mark each
 * occurrence of the missing-item text in bold red, columnEdges sizes the columns, and appendTable
 * writes each sheet as an RTF table with a repeating header row. toRtf puts the page setup,
 * footer, title and heading before the sheets. PDF and ODT render and page that same RTF through
 * paged(). HTML is written straight from the sheets, and ODS and CSV are handed to the spreadsheet
 * writers. prepare keeps the RTF and HTML it built so that the preview can hand them back
 * unchanged.
 */
#include "TableDocumentExport.h"

#include "report/CsvWriter.h"
#include "report/OdsWriter.h"
#include "richtext/RtfTextCodec.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfOdtWriter.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A4 landscape with 2 cm margins, in twips.
constexpr int kPaperWidth = 16838;
constexpr int kPaperHeight = 11906;
constexpr int kMargin = 1134;
constexpr int kTextWidth = kPaperWidth - 2 * kMargin;
constexpr int kCellGap = 57; // half the space between the texts of two cells

// Colour indexes of the colour table below.
constexpr const char* kColorTable =
    "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red217\\green217\\blue217;}";
constexpr const char* kMissingRtf = "\\b\\cf2 ";
constexpr const char* kHeaderShading = "\\clcbpat3";

// `text` as RTF, every "da compilare" in it bold and red.
QByteArray cellRtf(const QString& text)
{
    const QString& missing = TableDocumentExport::missingText();
    QByteArray out;
    qsizetype done = 0;
    // Each search starts after the last match. For "A da compilare B", the first match is at 2, so
    // "A " is encoded, then the red group, then done becomes 14; the next search finds nothing and
    // " B" is encoded after the loop.
    for (qsizetype at = text.indexOf(missing); at >= 0; at = text.indexOf(missing, done)) {
        out += richtext::RtfTextCodec::encode(QStringView(text).mid(done, at - done));
        out += QByteArray("{") + kMissingRtf + richtext::RtfTextCodec::encode(missing) + '}';
        done = at + missing.size();
    }
    out += richtext::RtfTextCodec::encode(QStringView(text).mid(done));
    return out;
}

QString cellHtml(const QString& text)
{
    const QString& missing = TableDocumentExport::missingText();
    QString out;
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(missing); at >= 0; at = text.indexOf(missing, done)) {
        out += text.mid(done, at - done).toHtmlEscaped();
        out += QStringLiteral("<strong class=\"da-compilare\">") + missing.toHtmlEscaped() +
               QStringLiteral("</strong>");
        done = at + missing.size();
    }
    out += text.mid(done).toHtmlEscaped();
    // Newlines are replaced after escaping, because toHtmlEscaped leaves them alone and the
    // inserted tags must not be escaped.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

// The right edges of the columns of `sheet` over the text width. Every column first gets room for the
// longest word of its title and of its cells (up to a limit: a word is never cut inside a title, and a
// date fits on one line), then the rest of the width goes to the columns by the average length of their
// texts, so that a column of dates stays narrow and one of measures takes the room.
QList<int> columnEdges(const report::TableSheet& sheet)
{
    // rough widths of a character of 8 pt Arial, bold in the titles, in twips
    constexpr int kTitleChar = 100, kCellChar = 85, kLongestCellWord = 16;
    const qsizetype columns = sheet.columns.size();
    // Only the first 200 rows are measured, which keeps the cost bounded on long registers.
    const qsizetype sample = std::min<qsizetype>(sheet.rows.size(), 200);
    const auto longestWord = [](const QString& text) {
        qsizetype longest = 0, current = 0;
        for (const QChar ch : text) {
            current = ch.isSpace() ? 0 : current + 1;
            longest = std::max(longest, current);
        }
        return longest;
    };
    QList<double> minimum, weights;
    for (qsizetype c = 0; c < columns; ++c) {
        qsizetype cellWord = 0;
        double total = 0;
        for (qsizetype r = 0; r < sample; ++r) {
            // value() gives an empty string for a row shorter than the header, so ragged rows
            // count as empty cells.
            const QString cell = sheet.rows[r].value(c);
            // A cell's word is capped at 16 characters, so one long unbroken text cannot claim the
            // whole width; title words are not capped.
            cellWord = std::max(cellWord, std::min<qsizetype>(longestWord(cell), kLongestCellWord));
            total += double(cell.size());
        }
        // The minimum adds both cell gaps and 60 twips to the text width. For a 4-letter title
        // word and a 10-character cell word, that is max(400, 850) + 114 + 60 = 1024.
        minimum.append(double(std::max(longestWord(sheet.columns[c]) * kTitleChar, cellWord * kCellChar)) +
                       2 * kCellGap + 60);
        weights.append(sample > 0 ? total / double(sample) : 0);
    }
    double least = 0, weight = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        least += minimum[c];
        weight += weights[c];
    }
    // The text width is 14570 twips. With minimums 1024 and 2000 and weights 10 and 30, spare is
    // 11546, and the first edge is 1024 + 11546 × 10 / 40 = 3910.5, which rounds to 3911.
    const double spare = kTextWidth - least;
    QList<int> edges;
    double reached = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        if (spare <= 0) // more columns than room: each its share of the minimum
            reached += minimum[c] * kTextWidth / least;
        else
            reached += minimum[c] + (weight > 0 ? spare * weights[c] / weight : spare / double(columns));
        // The last edge is pinned to the text width, so rounding never leaves the table short of
        // the margin or past it.
        edges.append(c + 1 == columns ? kTextWidth : int(std::lround(reached)));
    }
    return edges;
}

void appendTable(QByteArray& out, const report::TableSheet& sheet)
{
    const QList<int> edges = columnEdges(sheet);
    const qsizetype columns = sheet.columns.size();
    // \trleft0 starts each row at the left margin; \trgaph puts kCellGap between each border and
    // its text.
    QByteArray rowDefinition = "\\trowd\\trgaph" + QByteArray::number(kCellGap) + "\\trleft0";
    QByteArray cells;
    for (qsizetype c = 0; c < columns; ++c)
        cells += "\\clvertalt\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                 "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                 QByteArray::number(edges[c]);
    // the header row, repeated at the top of every page
    out += rowDefinition + "\\trhdr";
    // The header cells differ from body cells only by the shading of colour index 3, the grey of
    // the colour table.
    QByteArray shadedCells = cells;
    shadedCells.replace("\\clvertalt", QByteArray("\\clvertalt") + kHeaderShading);
    out += shadedCells;
    for (const QString& title : sheet.columns)
        out += "\\pard\\plain\\intbl\\ql\\f0\\fs16\\b " + richtext::RtfTextCodec::encode(title) + "\\cell ";
    out += "\\row\n";
    for (const QStringList& row : sheet.rows) {
        // Every body row repeats the row definition and cell edges, so all rows share the header's
        // column edges.
        out += rowDefinition + cells;
        // The loop runs over the header's columns: missing values print empty and extra values are
        // dropped.
        for (qsizetype c = 0; c < columns; ++c)
            out += "\\pard\\plain\\intbl\\ql\\f0\\fs16 " + cellRtf(row.value(c)) + "\\cell ";
        out += "\\row\n";
    }
}

// The document as the DPS is printed: rendered and cut into pages.
std::unique_ptr<richtext::RtfPagedLayout> paged(const report::TableDocument& document)
{
    richtext::RtfRendering rendering =
        richtext::RtfTextRenderer::render(TableDocumentExport::toRtf(document));
    rendering.body->setMetaInformation(QTextDocument::DocumentTitle, document.title);
    return std::make_unique<richtext::RtfPagedLayout>(std::move(rendering));
}

} // namespace

const QString& TableDocumentExport::missingText()
{
    static const QString text = QStringLiteral("da compilare");
    return text;
}

std::optional<TableDocumentExport::Format> TableDocumentExport::formatOf(const QString& path)
{
    return core::DocumentFormat::of(path);
}

QStringList TableDocumentExport::extensions()
{
    return {QStringLiteral("pdf"),  QStringLiteral("rtf"), QStringLiteral("odt"),
            QStringLiteral("html"), QStringLiteral("ods"), QStringLiteral("csv")};
}

QByteArray TableDocumentExport::toRtf(const report::TableDocument& document)
{
    const auto number = [](int value) { return QByteArray::number(value); };
    // Font 0 is the single Arial entry, and every paragraph below selects it with \f0.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fswiss Arial;}}";
    out += kColorTable;
    out += "\n{\\info{\\title " + richtext::RtfTextCodec::encode(document.title) + "}}\n";
    out += "\\paperw" + number(kPaperWidth) + "\\paperh" + number(kPaperHeight) + "\\margl" +
           number(kMargin) + "\\margr" + number(kMargin) + "\\margt" + number(kMargin) + "\\margb" +
           number(kMargin) + "\\landscape\n\\sectd\\headery567\\footery567\n";
    // The PAGE and NUMPAGES fields carry "1" as a result, so a reader that does not update fields
    // still shows a number.
    out += "{\\footer\\pard\\plain\\qc\\f0\\fs16 " + richtext::RtfTextCodec::encode(document.title) +
           " - Pagina {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} di "
           "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n";
    out +=
        "\\pard\\plain\\ql\\sa160\\f0\\fs28\\b " + richtext::RtfTextCodec::encode(document.title) + "\\par\n";
    for (const QString& line : document.heading)
        out += "\\pard\\plain\\ql\\sa40\\f0\\fs18 " + cellRtf(line) + "\\par\n";
    for (const report::TableSheet& sheet : document.sheets) {
        // \keepn keeps the sheet's name on the same page as the table that follows it.
        out += "\\pard\\plain\\keepn\\ql\\sb240\\sa120\\f0\\fs22\\b " +
               richtext::RtfTextCodec::encode(sheet.name) + "\\par\n";
        // A sheet with no rows or no columns prints "Nessuna voce." instead of a table.
        if (sheet.rows.isEmpty() || sheet.columns.isEmpty()) {
            out += "\\pard\\plain\\ql\\f0\\fs18\\i Nessuna voce.\\par\n";
            continue;
        }
        appendTable(out, sheet);
        // This empty paragraph separates the table from the next sheet's title, so that two
        // sheets' rows are not read as one table.
        out += "\\pard\\plain\\f0\\fs16\\par\n";
    }
    // This closes the group opened by {\rtf1.
    out += '}';
    return out;
}

QString TableDocumentExport::toHtml(const report::TableDocument& document)
{
    const QString title = document.title.toHtmlEscaped();
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
        title +
        QStringLiteral("</title>\n<style>\n"
                       "@page { size: A4 landscape; margin: 2cm; }\n"
                       "body { font-family: Arial, sans-serif; font-size: 10pt; }\n"
                       "table { border-collapse: collapse; width: 100%; margin-bottom: 1em; }\n"
                       "th, td { border: 1px solid #000; padding: 3px; vertical-align: top; "
                       "text-align: left; }\n"
                       "th { background: #d9d9d9; }\n"
                       ".da-compilare { color: #c00000; }\n"
                       "</style>\n</head>\n<body>\n<h1>") +
        title + QStringLiteral("</h1>\n");
    for (const QString& line : document.heading)
        out += QStringLiteral("<p>") + cellHtml(line) + QStringLiteral("</p>\n");
    for (const report::TableSheet& sheet : document.sheets) {
        out += QStringLiteral("<h2>") + sheet.name.toHtmlEscaped() + QStringLiteral("</h2>\n");
        if (sheet.rows.isEmpty() || sheet.columns.isEmpty()) {
            out += QStringLiteral("<p><em>Nessuna voce.</em></p>\n");
            continue;
        }
        out += QStringLiteral("<table>\n<thead>\n<tr>");
        for (const QString& column : sheet.columns)
            out += QStringLiteral("<th>") + column.toHtmlEscaped() + QStringLiteral("</th>");
        out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        for (const QStringList& row : sheet.rows) {
            out += QStringLiteral("<tr>");
            // As in the RTF, cells follow the header's column count, not the row's length.
            for (qsizetype c = 0; c < sheet.columns.size(); ++c)
                out += QStringLiteral("<td>") + cellHtml(row.value(c)) + QStringLiteral("</td>");
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</tbody>\n</table>\n");
    }
    return out + QStringLiteral("</body>\n</html>\n");
}

QByteArray TableDocumentExport::write(const report::TableDocument& document, Format format)
{
    switch (format) {
    case Format::Rtf:
        return toRtf(document);
    case Format::Html:
        return toHtml(document).toUtf8();
    case Format::Pdf: {
        QBuffer pdf;
        // The PDF is written into this memory buffer and returned as its bytes.
        pdf.open(QIODevice::WriteOnly);
        richtext::RtfExport::toPdf(*paged(document), pdf);
        return pdf.data();
    }
    case Format::Odt: {
        return richtext::RtfOdtWriter::write(*paged(document));
    }
    case Format::Ods:
        return report::OdsWriter::write(document);
    case Format::Csv:
        // value(0) yields an empty sheet when the document has none, so CSV still gets a sheet to
        // write.
        return report::CsvWriter::write(document.sheets.value(0));
    }
    // Every enumerator returns above; this only marks the end of the switch.
    Q_UNREACHABLE();
}

report::PreparedReport TableDocumentExport::prepare(const report::TableDocument& document)
{
    report::PreparedReport out;
    out.title = document.title;
    // The RTF is built once: the rendering and the preview's RTF export share these bytes, and the
    // lambda returns a copy of them.
    const QByteArray rtf = toRtf(document);
    out.rendering = richtext::RtfTextRenderer::render(rtf);
    out.rendering.body->setMetaInformation(QTextDocument::DocumentTitle, document.title);
    out.toRtf = [rtf] { return rtf; };
    // The HTML is built now, when the report is prepared, and captured, so later exports do not
    // read the document again.
    out.toHtml = [html = toHtml(document)] { return html; };
    return out;
}
