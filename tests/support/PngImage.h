#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

// A small picture of one colour as PNG bytes, for the \pict groups of the tests' documents.
inline QByteArray pngImage(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
