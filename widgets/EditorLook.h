#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace widgets {

// The text colour and weight that the pages give single editors (maroon bold year, purple bold names).
inline void setEditorTextColor(QWidget& editor, const QColor& color)
{
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    editor.setPalette(palette);
}

inline void setEditorBold(QWidget& editor, bool bold)
{
    QFont font = editor.font();
    font.setBold(bold);
    editor.setFont(font);
}

} // namespace widgets
