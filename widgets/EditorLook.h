#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace widgets {

// The text colour and weight that the pages give single editors (maroon bold year, purple bold names).
// Only the enabled states take the colour: a disabled editor keeps the style's disabled text, so the two
// states never look alike.
inline void setEditorTextColor(QWidget& editor, const QColor& color)
{
    QPalette palette = editor.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    editor.setPalette(palette);
}

inline void setEditorBold(QWidget& editor, bool bold)
{
    QFont font = editor.font();
    font.setBold(bold);
    editor.setFont(font);
}

} // namespace widgets
