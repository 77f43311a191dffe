#pragma once

#include <QByteArrayView>

namespace richtext {

// Whether a border word (its letters: "brdrs", "brdrdb"...) draws a line. \brdrnone and \brdrnil say there
// is none, and \brdrtbl that a cell has none where its table would otherwise draw one. The one reading of
// it for the walker's state and for the tables the model reads back.
inline bool isDrawnBorderStyle(QByteArrayView style)
{
    return !style.isEmpty() && style != "brdrnone" && style != "brdrnil" && style != "brdrtbl";
}

} // namespace richtext
