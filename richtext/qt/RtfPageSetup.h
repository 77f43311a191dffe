#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

namespace richtext {

// The page of a document's first section, in twips as RTF writes it. Defaults are those RTF defines when a
// document says nothing (US Letter, 1" top and bottom, 1.25" left and right, header and footer at 0.5").
struct RtfPageSetup
{
    int paperWidth = 12240;
    int paperHeight = 15840;
    int marginLeft = 1800;
    int marginRight = 1800;
    int marginTop = 1440;
    int marginBottom = 1440;
    int headerY = 720; // top of the header from the top edge of the paper
    int footerY = 720; // bottom of the footer from the bottom edge of the paper

    // Layout units: the bridge lays documents out at 96 dots per inch (see RtfTextRenderer), so that the
    // layout is the same on every screen, printer and PDF; 15 twips make one unit.
    static constexpr qreal kTwipsPerUnit = 15.0;
    static qreal toUnits(int twips) { return twips / kTwipsPerUnit; }

    QSizeF paperSize() const { return {toUnits(paperWidth), toUnits(paperHeight)}; }
    // The body's area on a page, in layout units from the paper's top left corner.
    QRectF bodyRect() const
    {
        return {toUnits(marginLeft), toUnits(marginTop), toUnits(paperWidth - marginLeft - marginRight),
                toUnits(paperHeight - marginTop - marginBottom)};
    }
    qreal textWidth() const { return toUnits(paperWidth - marginLeft - marginRight); }

    friend bool operator==(const RtfPageSetup&, const RtfPageSetup&) = default;
};

} // namespace richtext
