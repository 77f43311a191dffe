#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The size and place a document window opens at, before any placement the user left it in: 90% of the
// screen's available height, and as wide as a sheet at actual size with what surrounds it in the window
// (scroll bar, desk, frames), both within the available area; centred on the screen.
class DocumentWindow
{
public:
    static constexpr qreal kHeightShare = 0.9;
    // An A4 sheet's width in device pixels at actual size, for a window that opens before its document
    // is there (the DPS and its template are A4).
    static constexpr qreal kA4Width = 11906 / 15.0;

    // `paperWidth` in device pixels at actual size; `chrome` the window's width around it.
    static QSize initialSize(const QRect& available, qreal paperWidth, int chrome);
    // Resizes `window` so and centres it on the screen of `parent` (the primary screen without one).
    static void place(QWidget& window, const QWidget* parent, qreal paperWidth, int chrome);
};
