#pragma once

#include <QList>
#include <QTextFrame>
#include <QTextTable>

namespace richtext {

// The tables inside `frame`, at any depth, in document order: a table before the tables nested in its
// cells.
namespace TextTables {

inline void collect(QTextFrame* frame, QList<QTextTable*>& out)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            out.append(table);
        collect(child, out);
    }
}

inline QList<QTextTable*> in(QTextFrame* frame)
{
    QList<QTextTable*> out;
    collect(frame, out);
    return out;
}

} // namespace TextTables

} // namespace richtext
