#pragma once

#include "RtfBorderStyle.h"
#include "RtfCharFormat.h"
#include "RtfColor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>
#include <optional>

namespace richtext {

// A table of the body as read back: rows of cells with their text and the properties of their row
// definition. Nested tables are flattened into the text of the outer cell.
struct RtfTable
{
    struct Border
    {
        QByteArray style; // the border word ("brdrs" for single), empty when the side has no border
        int width = 0;    // twips
        bool isSet() const { return isDrawnBorderStyle(style); }
    };

    struct Cell
    {
        QString text;         // paragraphs of the cell joined by "\n", as are line breaks
        RtfCharFormat format; // at the cell's first character
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop; // horizontal of the last paragraph, vertical
        std::optional<RtfColor> shading;                        // the colour that fills the cell, if any
        int left = 0;                                           // twips from the margin
        int right = 0;                                          // \cellx
        Border top, leftBorder, bottom, rightBorder;
        int width() const { return right - left; }
    };

    struct Row
    {
        QList<Cell> cells;
        bool isHeader = false; // \trhdr: repeated at the top of every page
    };

    QString name; // the bookmark that starts in the first cell, "" when none
    QList<Row> rows;

    bool isNull() const { return rows.isEmpty(); }
};

} // namespace richtext
