#pragma once

#include <QtGlobal>

namespace richtext {

// An RGB colour as the colour table holds it. (QColor belongs to Qt GUI, which this library does not use.)
struct RtfColor
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    friend bool operator==(const RtfColor&, const RtfColor&) = default;
};

} // namespace richtext
