#pragma once

#include <QLineEdit>
#include <QTest>

// A click at the boundary before character `position` of the line edit's text, as the user makes it: in
// the middle of the stretch of pixels that the edit maps to that boundary. Date editors jump the cursor on
// a click, so where in a glyph the click lands decides what a test sees.
inline void clickAt(QLineEdit& edit, int position)
{
    const int y = edit.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < edit.width(); ++x) {
        if (edit.cursorPositionAt(QPoint(x, y)) == position) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    QVERIFY2(first >= 0, qPrintable(QString("no pixel maps to position %1").arg(position)));
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint((first + last) / 2, y));
}
