#include "ReportEngine.h"

#include "ReportPlaceholders.h"
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/WholeFile.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfTextCodec.h"
#include "richtext/qt/RtfCellBorders.h"
#include "richtext/qt/RtfTextFormat.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>
#include <memory>
#include <vector>

namespace report {

namespace {

using richtext::RtfPageSetup;

// A value as a report prints it: dates as dd/MM/yyyy, NULL as nothing.
QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return value.toString();
    }
}

// Header or footer text as RTF: [PAGE] and [PAGES] as the page fields RtfPagedLayout fills in for every
// page, other placeholders resolved by `lookup`, the rest escaped.
QByteArray sideRtf(const QString& text, const ReportPlaceholders::Lookup& lookup)
{
    static const QRegularExpression placeholder(QStringLiteral("\\[([\\p{L}\\p{N}_]+)\\]"));
    QByteArray out;
    qsizetype done = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += richtext::RtfTextCodec::encode(QStringView(text).mid(done, m.capturedStart() - done));
        const QString name = m.captured(1).toUpper();
        if (name == QLatin1String("PAGE"))
            out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
        else if (name == QLatin1String("PAGES"))
            out += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
        else
            out += richtext::RtfTextCodec::encode(lookup(m.captured(1)));
        done = m.capturedEnd();
    }
    out += richtext::RtfTextCodec::encode(QStringView(text).mid(done));
    return out;
}

// The report's page as an RTF document with an empty body: the page, the header and the footer (9 pt,
// centred). It is rendered for the header and footer documents and is the base RtfTextWriter writes the
// report's body into.
QByteArray pageRtf(const ReportLayout& layout, const ReportPlaceholders::Lookup& lookup)
{
    const auto number = [](int value) { return QByteArray::number(value); };
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                     "{\\f1\\fswiss Arial;}}\n";
    out += "\\paperw" + number(layout.paperWidth) + "\\paperh" + number(layout.paperHeight) + "\\margl" +
           number(layout.marginLeft) + "\\margr" + number(layout.marginRight) + "\\margt" +
           number(layout.marginTop) + "\\margb" + number(layout.marginBottom) + "\n\\sectd\\headery" +
           number(layout.headerY) + "\\footery" + number(layout.footerY) + "\n";
    const QString header = layout.header.simplified();
    if (!header.isEmpty())
        out += "{\\header\\pard\\plain\\qc\\f1\\fs18 " + sideRtf(header, lookup) + "\\par}\n";
    const QString footer = layout.footer.simplified();
    if (!footer.isEmpty())
        out += "{\\footer\\pard\\plain\\qc\\f1\\fs18 " + sideRtf(footer, lookup) + "\\par}\n";
    out += "\\pard\\plain\\f0\\fs24\\par}";
    return out;
}

// The cells of a table object: the titles, then one line per data row; the faces as the layout names them
// (the table's, and each column's for its cells).
struct TableCells
{
    QStringList titles;
    QList<QStringList> rows;
    QStringList tableFonts;
    QList<QStringList> columnFonts;
};

bool isGenericFamily(const QString& name)
{
    return name == QLatin1String("serif") || name == QLatin1String("sans-serif") ||
           name == QLatin1String("monospace");
}

// A font list of a layout as a character format: the families in their order, and the generic name's
// style hint, so that a machine with none of the faces named still prints in the right kind of face.
QTextCharFormat fontFormat(const QStringList& families)
{
    QTextCharFormat format;
    if (families.isEmpty())
        return format;
    format.setFontFamilies(families);
    const QString generic = families.last();
    if (generic == QLatin1String("monospace")) {
        format.setFontStyleHint(QFont::Monospace);
        format.setFontFixedPitch(true);
    } else if (generic == QLatin1String("sans-serif")) {
        format.setFontStyleHint(QFont::SansSerif);
    } else if (generic == QLatin1String("serif")) {
        format.setFontStyleHint(QFont::Serif);
    }
    return format;
}

// A font list as a CSS property ("" for none): family names quoted, generic names as they are.
QString cssFont(const QStringList& families)
{
    if (families.isEmpty())
        return {};
    QStringList names;
    for (const QString& name : families)
        names.append(isGenericFamily(name) ? name : QLatin1Char('\'') + name + QLatin1Char('\''));
    return QStringLiteral(" style=\"font-family: ") + names.join(QStringLiteral(", ")).toHtmlEscaped() +
           QLatin1Char('"');
}

QString tableHtml(const QString& title, const TableCells& cells)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                  title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
    if (!title.isEmpty())
        out += QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>\n");
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"") +
           cssFont(cells.tableFonts) + QStringLiteral(">\n<thead>\n<tr>");
    for (const QString& t : cells.titles)
        out += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    QStringList cellStart;
    for (const QStringList& fonts : cells.columnFonts)
        cellStart.append(QStringLiteral("<td") + cssFont(fonts) + QLatin1Char('>'));
    for (const QStringList& row : cells.rows) {
        out += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < row.size(); ++c)
            out +=
                cellStart.value(c, QStringLiteral("<td>")) + row[c].toHtmlEscaped() + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    return out + QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
}

// A rich text rendered once, to be copied into the report for every row that prints it.
struct Letter
{
    QTextDocumentFragment fragment; // the whole rendered body
    QTextBlockFormat firstBlock;    // of its first paragraph, which insertFragment does not carry over
    QTextCharFormat firstChars;
};

// Builds the body of one report.
class BodyBuilder
{
public:
    BodyBuilder(const ReportLayout& layout, const ReportDataSource& data,
                const ReportEngine::Variables& variables, const ReportEngine::RichText& richText,
                const QTextDocument& model)
        : m_layout(layout), m_data(data), m_variables(variables), m_richText(richText),
          m_body(std::make_unique<QTextDocument>()), m_cursor(m_body.get())
    {
        // the settings RtfTextRenderer gives its documents, so that copied letters look as rendered alone
        m_body->setUndoRedoEnabled(false);
        m_body->setDocumentMargin(model.documentMargin());
        m_body->setUseDesignMetrics(model.useDesignMetrics());
        m_body->setDefaultTextOption(model.defaultTextOption());
        // Latin text without OpenType shaping (no ligatures, kerning from the font's kern table), as a
        // word processor sets letters by default: shaping was half the time of laying out a hundred letters,
        // laid out again with every page move. Scripts that need shaping still get it.
        QFont font = model.defaultFont();
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        m_body->setDefaultFont(font);
        m_body->setMetaInformation(QTextDocument::DocumentTitle, layout.title);
    }

    void build()
    {
        // One edit for the whole body: Qt settles its frames (every letter's signature table) and tells its
        // layout once at the end, not after every letter, which went over the whole body each time.
        QTextCursor edit(m_body.get());
        edit.beginEditBlock();
        addRows();
        edit.endEditBlock();
    }

    void addRows()
    {
        const std::vector<ReportLayout::Object>& objects = m_layout.band.objects;
        const bool tableBand = std::any_of(objects.begin(), objects.end(), [](const ReportLayout::Object& o) {
            return o.kind == ReportLayout::Object::Table;
        });
        if (tableBand) {
            // a band with a table is printed once: the table holds the rows
            for (const ReportLayout::Object& object : objects)
                add(object, -1);
            return;
        }
        for (int row = 0; row < m_data.rowCount(); ++row) {
            if (row > 0 && m_layout.band.pageBreakPerRow)
                m_pageBreak = true;
            for (const ReportLayout::Object& object : objects)
                add(object, row);
        }
    }

    std::unique_ptr<QTextDocument> takeBody() { return std::move(m_body); }
    std::shared_ptr<TableCells> tableCells() const { return m_cells; }

    // The value of placeholder `name` in `row` (-1: no row, variables only).
    QString lookup(const QString& name, int row) const
    {
        if (m_variables)
            if (std::optional<QString> value = m_variables(name.toUpper(), row))
                return *value;
        if (row >= 0 && m_data.hasColumn(name))
            return valueText(m_data.value(row, name));
        return {};
    }

private:
    void add(const ReportLayout::Object& object, int row)
    {
        if (object.kind == ReportLayout::Object::PageBreak) {
            m_pageBreak = true;
            return;
        }
        const int start = beginObject();
        switch (object.kind) {
        case ReportLayout::Object::Text:
            addText(object);
            break;
        case ReportLayout::Object::RichText:
            insertLetter(letter(object, row), start);
            break;
        case ReportLayout::Object::Table:
            addTable(object);
            break;
        case ReportLayout::Object::PageBreak:
            break;
        }
        if (object.kind != ReportLayout::Object::Table)
            ReportPlaceholders::resolve(*m_body, start, m_cursor.position(),
                                        [&](const QString& name) { return lookup(name, row); });
        if (m_pageBreak) {
            breakBefore(start);
            m_pageBreak = false;
        }
    }

    // Starts a paragraph for the next object (the document's first one is there already) and returns
    // where the object starts.
    int beginObject()
    {
        if (!m_fresh)
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_fresh = false;
        return m_cursor.position();
    }

    // The object that starts at `position` starts a new page.
    void breakBefore(int position)
    {
        QTextCursor cursor(m_body.get());
        cursor.setPosition(position);
        QTextBlockFormat format = cursor.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }

    void addText(const ReportLayout::Object& object)
    {
        QTextBlockFormat block;
        block.setAlignment(object.alignment);
        block.setBottomMargin(RtfPageSetup::toUnits(120));
        QTextCharFormat chars = fontFormat(object.fonts);
        chars.setFontPointSize(object.halfPoints / 2.0);
        chars.setFontWeight(object.bold ? QFont::Bold : QFont::Normal);
        m_cursor.setBlockFormat(block);
        m_cursor.setBlockCharFormat(chars);
        m_cursor.insertText(object.text.simplified(), chars);
    }

    void addTable(const ReportLayout::Object& object)
    {
        auto cells = std::make_shared<TableCells>();
        cells->tableFonts = object.fonts;
        for (const ReportLayout::Column& column : object.columns) {
            cells->titles.append(column.title);
            cells->columnFonts.append(column.fonts.isEmpty() ? object.fonts : column.fonts);
        }
        for (int row = 0; row < m_data.rowCount(); ++row) {
            QStringList values;
            for (const ReportLayout::Column& column : object.columns)
                values.append(lookup(column.field, row));
            cells->rows.append(values);
        }
        if (!m_cells)
            m_cells = cells;

        QTextTableFormat format;
        format.setHeaderRowCount(1);
        format.setBorder(0.75);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(3);
        QList<QTextLength> widths;
        bool automatic = false;
        for (const ReportLayout::Column& column : object.columns) {
            automatic = automatic || column.width <= 0;
            widths.append(column.width > 0
                              ? QTextLength(QTextLength::FixedLength, RtfPageSetup::toUnits(column.width))
                              : QTextLength(QTextLength::VariableLength, 0));
        }
        format.setColumnWidthConstraints(widths);
        if (automatic)
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));

        const int columns = int(object.columns.size());
        QTextTable* table = m_cursor.insertTable(int(cells->rows.size()) + 1, columns, format);
        QTextCharFormat title = fontFormat(object.fonts);
        title.setFontPointSize(10);
        title.setFontWeight(QFont::Bold);
        std::vector<QTextCharFormat> text;
        for (const QStringList& fonts : cells->columnFonts) {
            text.push_back(fontFormat(fonts));
            text.back().setFontPointSize(10);
        }
        QTextTableCellFormat shaded;
        shaded.setBackground(QColor(0xd9, 0xd9, 0xd9));
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table->cellAt(0, c);
            cell.setFormat(shaded);
            cell.firstCursorPosition().insertText(cells->titles[c], title);
        }
        for (int r = 0; r < cells->rows.size(); ++r)
            for (int c = 0; c < columns; ++c)
                table->cellAt(r + 1, c).firstCursorPosition().insertText(cells->rows[r][c], text[size_t(c)]);
        richtext::RtfCellBorders::settle(table);
        // on to the paragraph Qt keeps after every table, ready for the next object
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_fresh = true;
    }

    // A rendered letter at the cursor, which stands in an empty paragraph at `start`. Qt keeps that
    // paragraph's format for the fragment's first one, which is given back its own.
    void insertLetter(const Letter& letter, int start)
    {
        m_cursor.insertFragment(letter.fragment);
        QTextCursor first(m_body.get());
        first.setPosition(start);
        first.setBlockFormat(letter.firstBlock);
        first.setBlockCharFormat(letter.firstChars);
    }

    // The rendered body of a rich text object for `row`, ready to insert: each distinct RTF is rendered
    // once and its pictures added to the report once, however many rows print it.
    const Letter& letter(const ReportLayout::Object& object, int row)
    {
        QString label = object.file.isEmpty() ? object.name : object.file;
        QByteArray rtf;
        if (m_richText) {
            rtf = m_richText(object, row);
        } else {
            if (object.file.isEmpty())
                throw core::Error(
                    QStringLiteral("Il testo \"%1\" del modello di stampa non indica il file da stampare.")
                        .arg(object.name));
            label = core::ProgramFolder::file(object.file);
            auto cached = m_files.find(label);
            if (cached == m_files.end()) {
                QString reason;
                std::optional<QByteArray> bytes = core::WholeFile::read(label, &reason);
                if (!bytes)
                    throw core::Error(QStringLiteral("Impossibile leggere il testo da stampare \"%1\": %2.")
                                          .arg(label, reason));
                cached = m_files.insert(label, std::move(*bytes));
            }
            rtf = *cached;
        }
        if (const auto found = m_rendered.find(rtf); found != m_rendered.end())
            return m_letters[*found];

        if (rtf.trimmed().isEmpty())
            throw core::Error(QStringLiteral("Il testo da stampare \"%1\" è vuoto.").arg(label));
        richtext::RtfRendering rendering;
        try {
            rendering = richtext::RtfTextRenderer::render(rtf);
        } catch (const core::Error& e) {
            throw core::Error(QStringLiteral("Il testo da stampare \"%1\" non è un testo RTF valido: %2")
                                  .arg(label, e.message()),
                              e.offset());
        }
        adopt(*rendering.body, int(m_letters.size()));
        const QTextBlock first = rendering.body->begin();
        m_letters.push_back(
            {QTextDocumentFragment(rendering.body.get()), first.blockFormat(), first.charFormat()});
        m_rendered.insert(rtf, int(m_letters.size()) - 1);
        return m_letters.back();
    }

    // Makes a rendered letter fit for copying into the report: its pictures become resources of the report
    // under names of their own (two letters both have an "rtfpict:1"), and its section breaks plain page
    // breaks (the report has one section: its own page, header and footer).
    void adopt(QTextDocument& letter, int index)
    {
        struct Picture
        {
            int position;
            QTextImageFormat format;
        };
        std::vector<Picture> pictures;
        std::vector<QTextBlock> sections;
        for (QTextBlock block = letter.begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().hasProperty(richtext::RtfTextFormat::SectionDefinition))
                sections.push_back(block);
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    for (int k = 0; k < it.fragment().length(); ++k)
                        pictures.push_back(
                            {it.fragment().position() + k, it.fragment().charFormat().toImageFormat()});
        }
        QTextCursor cursor(&letter);
        for (const QTextBlock& block : sections) {
            cursor.setPosition(block.position());
            QTextBlockFormat format = block.blockFormat();
            format.clearProperty(richtext::RtfTextFormat::SectionDefinition);
            // a section that starts with a table breaks before the table, never inside its first cell
            QTextTable* table = cursor.currentTable();
            if (table) {
                QTextTableFormat tableFormat = table->format();
                tableFormat.setPageBreakPolicy(tableFormat.pageBreakPolicy() |
                                               QTextFormat::PageBreak_AlwaysBefore);
                table->setFormat(tableFormat);
            } else {
                format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            }
            cursor.setBlockFormat(format);
        }
        for (Picture& picture : pictures) {
            const QString name = QStringLiteral("report:%1:%2").arg(index).arg(picture.format.name());
            if (!m_body->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
                m_body->addResource(
                    QTextDocument::ImageResource, QUrl(name),
                    letter.resource(QTextDocument::ImageResource, QUrl(picture.format.name())));
            picture.format.setName(name);
            cursor.setPosition(picture.position);
            cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture.format);
        }
    }

    const ReportLayout& m_layout;
    const ReportDataSource& m_data;
    const ReportEngine::Variables& m_variables;
    const ReportEngine::RichText& m_richText;
    std::unique_ptr<QTextDocument> m_body;
    QTextCursor m_cursor;
    bool m_fresh = true;      // the cursor stands in an empty paragraph no object has used
    bool m_pageBreak = false; // the next object starts a new page
    std::shared_ptr<TableCells> m_cells;
    QHash<QString, QByteArray> m_files;
    QHash<QByteArray, int> m_rendered; // RTF -> index in m_letters
    std::vector<Letter> m_letters;
};

} // namespace

PreparedReport
ReportEngine::prepare(const ReportLayout& layout,
                      const std::function<const ReportDataSource*(const QString& name)>& dataSources,
                      const Variables& variables, const RichText& richText)
{
    const ReportDataSource* data = dataSources ? dataSources(layout.band.dataSource) : nullptr;
    // named by its file: the title is the layout's own and may be empty or the same in several files
    if (!data)
        throw core::Error(
            QStringLiteral("Il modello di stampa \"%1\" usa i dati \"%2\", che non sono disponibili.")
                .arg(QDir::toNativeSeparators(layout.fileName.isEmpty() ? layout.title : layout.fileName),
                     layout.band.dataSource));

    const ReportPlaceholders::Lookup pageLookup = [&](const QString& name) -> QString {
        if (variables)
            if (std::optional<QString> value = variables(name.toUpper(), -1))
                return *value;
        return {};
    };
    // read once: rendered for the page, and kept as the head the report is written back with
    auto baseDocument =
        std::make_shared<richtext::RtfDocument>(richtext::RtfDocument::fromRtf(pageRtf(layout, pageLookup)));
    PreparedReport out;
    out.title = layout.title;
    out.rendering = richtext::RtfTextRenderer::render(*baseDocument);

    BodyBuilder builder(layout, *data, variables, richText, *out.rendering.body);
    builder.build();
    out.rendering.body = builder.takeBody();
    QTextDocument* body = out.rendering.body.get();
    // laid out once, now that it is whole, on the device and width the letters were rendered for, as one
    // long page that RtfPagedLayout cuts into pages
    body->setTextWidth(out.rendering.bodyArea().width());
    body->documentLayout()->setPaintDevice(richtext::RtfTextRenderer::layoutDevice());
    body->setUndoRedoEnabled(true);

    out.toRtf = [body, baseDocument] { return richtext::RtfTextWriter::write(*body, *baseDocument); };
    if (const std::shared_ptr<TableCells> cells = builder.tableCells())
        out.toHtml = [cells, title = layout.title] { return tableHtml(title, *cells); };
    else
        out.toHtml = [body] { return body->toHtml(); };
    return out;
}

} // namespace report
