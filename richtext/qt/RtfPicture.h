#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace richtext {

struct RtfNode;

// One "{\pict ...}" group decoded: what kind of picture it declares, how large it is shown and, when it
// can be drawn, its image. Decoding is pure and never fails: data that is damaged, hostile or simply not
// drawable (a vector-only metafile, an unknown format) gives a null image while kind and size stay, so
// that the renderer keeps the layout with a placeholder instead of leaving a hole.
class RtfPicture
{
public:
    enum class Kind
    {
        Other,  // no format word, or one we cannot draw (\macpict, \pmmetafile...)
        Png,    // \pngblip
        Jpeg,   // \jpegblip
        Wmf,    // \wmetafileN
        Emf,    // \emfblip
        Bitmap, // \dibitmapN (a DIB without file header) or \wbitmapN (a device-dependent bitmap)
    };

    // Bounds that hostile data must not cross; a picture beyond them is not decoded.
    static constexpr int kMaxDimension = 10000;                 // pixels, either side
    static constexpr qint64 kMaxImageBytes = 100 * 1024 * 1024; // decoded, at 4 bytes a pixel
    static constexpr int kMaxRecords = 200000;                  // metafile records walked
    static constexpr int kTwipsPerPixel = 15;                   // 96 dpi, for bitmaps without a goal size

    RtfPicture() = default;

    // Decodes `group`, the "{\pict ...}" group itself. A null node or one that is not a group gives an
    // empty picture (Kind::Other, size 0x0, null image). Nested groups ("{\*\blipuid ...}",
    // "{\*\picprop ...}") are not picture data.
    static RtfPicture decode(const RtfNode* group);

    Kind kind() const { return m_kind; }
    // The display size in twips, after cropping and scaling; 0 on a side that the group does not give and
    // the image cannot tell.
    QSize sizeTwips() const { return m_sizeTwips; }
    // The picture already cropped as the group asks; null when it cannot be drawn.
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

    // A light grey frame of `pixels`, to be shown where a picture cannot be drawn; null for an empty size.
    // Sides are limited to kMaxDimension.
    static QImage placeholder(QSize pixels);

    // The decoders the group's data goes through, usable on their own. Each returns a null image for
    // anything it cannot read within the bounds above.
    // A packed DIB: BITMAPINFOHEADER (or BITMAPCOREHEADER), colour table, bits.
    static QImage fromDib(QByteArrayView dib);
    // A Windows metafile, with or without its 22-byte placeable header: its largest embedded bitmap.
    static QImage fromWmf(QByteArrayView wmf);
    // An enhanced metafile: its largest embedded bitmap.
    static QImage fromEmf(QByteArrayView emf);

private:
    Kind m_kind = Kind::Other;
    QSize m_sizeTwips{0, 0};
    QImage m_image;
};

} // namespace richtext
