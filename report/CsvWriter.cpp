/*
 * write finds the record width and a buffer size, then sends the header and every row through
 * appendRecord, which pads each record to that width and hands each cell to appendField to quote
 * and to neutralise; the text is encoded to UTF-8 once, after the byte order mark.
 */
#include "CsvWriter.h"

#include <algorithm>

namespace report {

namespace {

bool startsFormula(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

void appendField(QString& out, const QString& cell)
{
    const bool neutralise = startsFormula(cell);
    const bool quote = std::any_of(cell.cbegin(), cell.cend(), [](QChar c) {
        return c == u';' || c == u'"' || c == u'\r' || c == u'\n';
    });
    // The apostrophe goes inside the opening quote: the cell =a;b is written as "'=a;b", that is
    // quote, apostrophe, text, quote.
    if (quote)
        out += u'"';
    if (neutralise)
        out += u'\'';
    if (quote) {
        for (const QChar c : cell) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
        out += u'"';
    } else {
        out += cell;
    }
}

void appendRecord(QString& out, const QStringList& cells, qsizetype width)
{
    for (qsizetype i = 0; i < width; ++i) {
        if (i > 0)
            out += u';';
        if (i < cells.size())
            appendField(out, cells.at(i));
    }
    out += QLatin1String("\r\n");
}

} // namespace

QByteArray CsvWriter::write(const TableSheet& sheet)
{
    qsizetype width = sheet.columns.size();
    qsizetype size = 0;
    for (const QStringList& row : sheet.rows) {
        width = std::max(width, row.size());
        for (const QString& cell : row)
            size += cell.size() + 1;
    }
    QByteArray out("\xEF\xBB\xBF");
    // There is no header and every row is empty, so the result is only the byte order mark, with
    // no record at all.
    if (width == 0)
        return out;
    QString text;
    text.reserve(size + size / 8 + 64);
    appendRecord(text, sheet.columns, width);
    for (const QStringList& row : sheet.rows)
        appendRecord(text, row, width);
    out += text.toUtf8();
    return out;
}

} // namespace report
