#include "DocumentWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

QSize DocumentWindow::initialSize(const QRect& available, qreal paperWidth, int chrome)
{
    // The window's frame (title bar, borders) comes on top of the size given: a little room is left.
    const int width = std::min(int(std::ceil(paperWidth)) + chrome, available.width() * 95 / 100);
    const int height = int(available.height() * kHeightShare);
    return {width, height};
}

void DocumentWindow::place(QWidget& window, const QWidget* parent, qreal paperWidth, int chrome)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    window.resize(initialSize(available, paperWidth, chrome));
    window.move(available.center() - window.rect().center());
}
