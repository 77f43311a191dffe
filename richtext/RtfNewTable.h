#pragma once

#include "RtfColor.h"

#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>
#include <optional>

namespace richtext {

// What to insert as a table: every cell framed by single 10-twip borders, columns of equal width spanning the
// text width of the section, the header rows repeated on every page.
struct RtfNewTable
{
    struct Cell
    {
        QString text; // "\n" becomes a line break inside the cell, "\r" is dropped
        bool bold = false;
        std::optional<RtfColor> shading;                        // solid fill, none when empty
        bool isProtected = false;                               // the text carries \protect
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop; // one horizontal and one vertical flag
    };

    QString name;    // the table's name: a bookmark around it; "" for none
    int columns = 0; // 1 to 63; cells beyond it are ignored, missing ones are empty
    QList<QList<Cell>> rows;
    int headerRows = 1; // leading rows marked \trhdr
    QString fontName = QStringLiteral("Trebuchet MS");
    int halfPoints = 18; // 9 pt
};

} // namespace richtext
