/*
 * Writes a new table as RTF text and splices its parsed nodes into the tree beside a bookmark's
 * paragraph. insert() first checks the column count and the bookmark's place. It then registers
 * the table's font and every distinct shading colour through RtfHeaderTables, so their table
 * numbers are known. Next it builds one brace-enclosed group that holds, for each row, a \trowd
 * row definition followed by one paragraph per cell. m_tree.parse turns that text into nodes,
 * which go after the paragraph's end mark, before a closing \sect, or at the end of the root.
 */
#include "RtfTableInserter.h"

#include "RtfHeaderTables.h"
#include "RtfInterpreter.h"
#include "RtfNode.h"
#include "RtfTextCodec.h"
#include "RtfTree.h"
#include "core/Error.h"

#include <QHash>

namespace richtext {

namespace {

// The text width when the section's page and margins make no sense: the RTF defaults.
constexpr int kDefaultTextWidth = 12240 - 1800 - 1800;

// Packs a colour into one hash key with 8 bits per channel: red 255, green 128, blue 0 gives
// 0xFF8000.
quint32 key(RtfColor color)
{
    return quint32(color.red) << 16 | quint32(color.green) << 8 | color.blue;
}

// Centre is tested first, so a value holding both AlignHCenter and AlignRight gives \qc. No
// horizontal flag gives \ql.
QByteArray horizontalWord(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return "\\qc";
    if (alignment & Qt::AlignRight)
        return "\\qr";
    if (alignment & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

// A cell with no vertical flag is top-aligned.
QByteArray verticalWord(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignVCenter)
        return "\\clvertalc";
    if (alignment & Qt::AlignBottom)
        return "\\clvertalb";
    return "\\clvertalt";
}

} // namespace

void RtfTableInserter::insert(const RtfContent::Bookmark& found, const RtfNewTable& table)
{
    // The column count is checked before the row count, so even a table with no rows throws when
    // the count is out of range.
    if (table.columns < 1 || table.columns > kMaxColumns)
        throw core::Error(QStringLiteral("La tabella \"%1\" deve avere da 1 a %2 colonne, non %3.")
                              .arg(table.name)
                              .arg(kMaxColumns)
                              .arg(table.columns));
    const RtfContent::Bookmark* bookmark = &found;
    // A table without rows leaves the tree untouched, and the bookmark's place is then never
    // checked.
    if (table.rows.isEmpty())
        return;
    if (bookmark->terminatorInTable)
        throw core::Error(
            QStringLiteral(
                "Il segnalibro \"%1\" si trova in una tabella: la tabella \"%2\" non può esservi inserita.")
                .arg(bookmark->name)
                .arg(table.name));

    RtfHeaderTables tables(m_tree);
    const QByteArray font = QByteArray::number(tables.font(table.fontName, "fswiss", 0));
    // Each distinct colour is registered once, keyed by its RGB value. Its colour table number is
    // kept as text, ready for \clcbpat.
    QHash<quint32, QByteArray> colors;
    for (const QList<RtfNewTable::Cell>& row : table.rows) {
        for (const RtfNewTable::Cell& cell : row) {
            if (cell.shading && !colors.contains(key(*cell.shading)))
                colors.insert(key(*cell.shading), QByteArray::number(tables.color(*cell.shading)));
        }
    }

    // A text width smaller than the column count would give columns of zero twips, so the default
    // of 8640 twips is used instead.
    int width = bookmark->textWidth;
    if (width < table.columns)
        width = kDefaultTextWidth;
    // This is integer division, and the last cell's right edge is set to width itself so the
    // remainder is not lost. For example, width 9000 with 7 columns gives edges 1285, 2570 … 7710,
    // then 9000.
    const int columnWidth = width / table.columns;
    const QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(kBorderWidth);
    const QByteArray characters = "\\f" + font + "\\fs" + QByteArray::number(table.halfPoints);
    const QByteArray name = RtfTextCodec::encode(table.name);
    // Used for the cells that a short row lacks. Cells beyond table.columns in a longer row are
    // never written.
    const RtfNewTable::Cell emptyCell;

    QByteArray rtf;
    rtf.reserve(qsizetype(table.rows.size()) * table.columns * 200);
    rtf += '{';
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QList<RtfNewTable::Cell>& row = table.rows[r];
        const auto cellAt = [&](int c) -> const RtfNewTable::Cell& {
            return c < row.size() ? row[c] : emptyCell;
        };
        rtf += "\\trowd\\trgaph" + QByteArray::number(kCellGap) + "\\trleft0";
        // Only the first headerRows rows get \trhdr.
        if (r < table.headerRows)
            rtf += "\\trhdr";
        for (int c = 0; c < table.columns; ++c) {
            const RtfNewTable::Cell& cell = cellAt(c);
            rtf += verticalWord(cell.alignment);
            rtf += "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border;
            if (cell.shading) {
                // The background colour alone fills the cell. A 100 % pattern (\\clshdng10000 with \\clcfpat)
                // means the same to the RTF definition, but LibreOffice paints such cells black.
                rtf += "\\clcbpat" + colors[key(*cell.shading)];
            }
            const int right = c + 1 == table.columns ? width : columnWidth * (c + 1);
            rtf += "\\cellx" + QByteArray::number(right);
        }
        for (int c = 0; c < table.columns; ++c) {
            const RtfNewTable::Cell& cell = cellAt(c);
            // \pard\plain resets the paragraph and character state for every cell, so no
            // formatting from the text around the table or from the previous cell carries over.
            // The space written after the formatting words delimits the last word before the cell
            // text.
            rtf += "\\pard\\plain\\intbl" + horizontalWord(cell.alignment) + characters;
            if (cell.bold)
                rtf += "\\b";
            if (cell.isProtected)
                rtf += "\\protect";
            rtf += ' ';
            // The table's name becomes a bookmark that opens before the first cell's text and
            // closes after the text of the last cell of the last row.
            if (r == 0 && c == 0 && !table.name.isEmpty())
                rtf += "{\\*\\bkmkstart " + name + '}';
            rtf += RtfTextCodec::encode(cell.text);
            if (r + 1 == table.rows.size() && c + 1 == table.columns && !table.name.isEmpty())
                rtf += "{\\*\\bkmkend " + name + '}';
            rtf += "\\cell ";
        }
        rtf += "\\row ";
    }
    rtf += '}';

    // The terminator is the node that ends the bookmark's paragraph, and the table group goes
    // right after it.
    RtfNode* terminator = const_cast<RtfNode*>(bookmark->terminator);
    if (terminator && !terminator->isWord(RtfWord::sect)) {
        m_tree.insertAfter(terminator, m_tree.parse(rtf));
    } else if (terminator) {
        // The paragraph ends with the section: end it with \par, and let \sect end an empty one after the
        // table.
        m_tree.insertBefore(terminator, m_tree.parse("\\par " + rtf));
    } else {
        // With no terminator, the table goes at the end of the root: a \par ends the paragraph
        // before it, and another \par follows the group.
        RtfNode* root = m_tree.root();
        m_tree.insert(root, qsizetype(root->children.size()), m_tree.parse("\\par " + rtf + "\\par "));
    }
}

} // namespace richtext
