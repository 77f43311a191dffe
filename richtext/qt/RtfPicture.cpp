#include "RtfPicture.h"

#include "richtext/RtfPictureGroup.h"

#include "richtext/RtfNode.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace richtext {

namespace {

// Every read below goes through fits() first: offsets and lengths come from the file and are untrusted.
bool fits(QByteArrayView data, qint64 offset, qint64 length)
{
    return offset >= 0 && length >= 0 && offset <= data.size() && length <= data.size() - offset;
}

quint16 u16(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.data() + at);
}

quint32 u32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}

qint32 s32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<qint32>(data.data() + at);
}

bool withinBounds(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= RtfPicture::kMaxDimension &&
           height <= RtfPicture::kMaxDimension && width * height * 4 <= RtfPicture::kMaxImageBytes;
}

// Reads an image through Qt with one named format only (no guessing among every installed plugin), after
// checking the dimensions its header announces.
QImage readBounded(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!withinBounds(size.width(), size.height()))
        return {};
    QImage image;
    if (!reader.read(&image) || !withinBounds(image.width(), image.height()))
        return {};
    return image;
}

// What a DIB header says, checked against the bounds; `tableEnd` is where the colour table (or the masks)
// ends and the pixel bits may start.
struct DibHeader
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 stride = 0;
    bool rle = false;
    qint64 tableEnd = 0;
};

std::optional<DibHeader> readDibHeader(QByteArrayView info)
{
    if (!fits(info, 0, 4))
        return std::nullopt;
    const quint32 headerSize = u32(info, 0);
    DibHeader h;
    int bitCount = 0;
    quint32 compression = 0;
    qint64 tableBytes = 0;
    if (headerSize == 12) { // BITMAPCOREHEADER: 16-bit sides, 3-byte colour entries
        if (!fits(info, 0, 12))
            return std::nullopt;
        h.width = u16(info, 4);
        h.height = u16(info, 6);
        bitCount = u16(info, 10);
        if (bitCount <= 8)
            tableBytes = (qint64(1) << bitCount) * 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (!fits(info, 0, headerSize))
            return std::nullopt;
        h.width = s32(info, 4);
        h.height = std::abs(qint64(s32(info, 8))); // negative: rows stored top-down
        bitCount = u16(info, 14);
        compression = u32(info, 16);
        const quint32 used = u32(info, 32);
        if (used > 65536)
            return std::nullopt;
        const qint64 entries = used != 0 ? used : (bitCount <= 8 ? qint64(1) << bitCount : 0);
        tableBytes = entries * 4;
        // The plain header keeps its colour masks after itself; the later ones hold them inside.
        if (headerSize == 40 && compression == 3)
            tableBytes += 12;
        else if (headerSize == 40 && compression == 6)
            tableBytes += 16;
    } else {
        return std::nullopt;
    }
    if (!withinBounds(h.width, h.height))
        return std::nullopt;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return std::nullopt;
    }
    if (compression > 3 && compression != 6)
        return std::nullopt; // JPEG or PNG inside a DIB, CMYK: not written by word processors
    if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4))
        return std::nullopt;
    h.rle = compression == 1 || compression == 2;
    h.stride = (h.width * bitCount + 31) / 32 * 4;
    h.tableEnd = qint64(headerSize) + tableBytes;
    if (!fits(info, 0, h.tableEnd))
        return std::nullopt;
    return h;
}

// A DIB split into its header with colour table and its pixel bits, checked: what is handed to the BMP
// reader is known to be complete.
struct Dib
{
    QByteArrayView info;
    QByteArrayView bits;
    qint64 area = 0;
};

std::optional<Dib> checkDib(QByteArrayView info, QByteArrayView bits)
{
    const std::optional<DibHeader> h = readDibHeader(info);
    if (!h)
        return std::nullopt;
    // Uncompressed rows must all be there; run-length data ends where its end marker says.
    if (h->rle ? bits.isEmpty() : bits.size() < h->stride * h->height)
        return std::nullopt;
    return Dib{info.first(h->tableEnd), h->rle ? bits : bits.first(h->stride * h->height),
               h->width * h->height};
}

// A packed DIB as metafiles and \dibitmap store it: header, colour table and bits in one run.
std::optional<Dib> checkPackedDib(QByteArrayView dib)
{
    const std::optional<DibHeader> h = readDibHeader(dib);
    if (!h)
        return std::nullopt;
    return checkDib(dib.first(h->tableEnd), dib.sliced(h->tableEnd));
}

QImage loadDib(const Dib& dib)
{
    const qint64 offset = 14 + dib.info.size();
    const qint64 total = offset + dib.bits.size();
    if (total > std::numeric_limits<qint32>::max())
        return {};
    QByteArray bmp(14, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(quint32(total), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), bmp.data() + 10);
    bmp.reserve(total);
    bmp.append(dib.info.data(), dib.info.size());
    bmp.append(dib.bits.data(), dib.bits.size());
    return readBounded(bmp, "BMP");
}

// Keeps the larger of the bitmaps seen so far.
void keepLargest(std::optional<Dib>& best, const std::optional<Dib>& candidate)
{
    if (candidate && (!best || candidate->area > best->area))
        best = candidate;
}

// A device-dependent bitmap: rows top-down, each `widthBytes` long (word-aligned by default). Only the
// depths that need no device palette are drawn.
QImage fromDdb(QByteArrayView bits, qint64 width, qint64 height, int bitCount, int planes, qint64 widthBytes)
{
    if (planes > 1 || !withinBounds(width, height))
        return {};
    if (bitCount != 1 && bitCount != 24 && bitCount != 32)
        return {};
    const qint64 needed = (width * bitCount + 7) / 8;
    if (widthBytes <= 0)
        widthBytes = (width * bitCount + 15) / 16 * 2;
    if (widthBytes < needed || !fits(bits, 0, widthBytes * height))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto* data = reinterpret_cast<const uchar*>(bits.data());
    for (int y = 0; y < height; ++y) {
        const uchar* row = data + y * widthBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitCount == 1) {
                const bool set = row[x / 8] & (0x80 >> (x % 8));
                out[x] = set ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                const uchar* p = row + x * (bitCount / 8);
                out[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    return image;
}

bool startsWith(QByteArrayView data, QByteArrayView magic)
{
    return data.size() >= magic.size() && data.first(magic.size()) == magic;
}

// The uncropped, unscaled side in twips: the goal, else the stored extent in its units, else the image.
double baseTwips(qint32 goal, qint32 extent, int imagePixels, bool metafile)
{
    if (goal > 0)
        return goal;
    if (extent > 0)
        return metafile ? extent * 1440.0 / 2540.0 : extent * double(RtfPicture::kTwipsPerPixel);
    return imagePixels * double(RtfPicture::kTwipsPerPixel);
}

int shownTwips(double base, qint32 cropA, qint32 cropB, qint32 scale)
{
    if (base <= 0)
        return 0;
    const double shown = (base - cropA - cropB) * (scale > 0 ? scale : 100) / 100.0;
    return int(std::lround(std::clamp(shown, 0.0, double(std::numeric_limits<qint32>::max() / 2))));
}

// Image pixels removed by a crop of `twips` on a side `base` twips long that is `pixels` wide. Negative
// crops add a margin instead, which the display size already holds.
int cropPixels(qint32 twips, double base, int pixels)
{
    if (twips <= 0 || base <= 0)
        return 0;
    return int(std::clamp(std::lround(double(twips) * pixels / base), 0L, long(pixels)));
}

} // namespace

QImage RtfPicture::fromDib(QByteArrayView dib)
{
    const std::optional<Dib> checked = checkPackedDib(dib);
    return checked ? loadDib(*checked) : QImage();
}

QImage RtfPicture::fromWmf(QByteArrayView wmf)
{
    qsizetype pos = 0;
    if (fits(wmf, 0, 4) && u32(wmf, 0) == 0x9AC6CDD7u)
        pos = 22; // the placeable header: a key, a bounding box and a checksum nobody needs to draw
    if (!fits(wmf, pos, 18))
        return {};
    const quint16 type = u16(wmf, pos);
    const quint16 headerWords = u16(wmf, pos + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return {};
    pos += 18;
    std::optional<Dib> best;
    for (int n = 0; n < kMaxRecords && fits(wmf, pos, 6); ++n) {
        const qint64 bytes = qint64(u32(wmf, pos)) * 2; // the size counts 16-bit words
        const quint16 function = u16(wmf, pos + 4);
        // A record shorter than its own size and function would never advance: stop there.
        if (bytes < 6 || !fits(wmf, pos, bytes) || function == 0x0000)
            break;
        const QByteArrayView record = wmf.sliced(pos, bytes);
        qsizetype dibAt = 0;
        switch (function) {
        case 0x0F43: // META_STRETCHDIB: rop, colour usage, source and destination rectangles
            dibAt = 28;
            break;
        case 0x0B41: // META_DIBSTRETCHBLT: rop, source and destination rectangles
            dibAt = 26;
            break;
        case 0x0940: // META_DIBBITBLT: rop, source origin, size, destination origin
            dibAt = 22;
            break;
        case 0x0D33: // META_SETDIBTODEV: colour usage, scans, origins, size
            dibAt = 24;
            break;
        default:
            break;
        }
        // The blit records also come without a bitmap (the source is the device): exactly
        // (function >> 8) + 3 words long.
        const bool deviceSource =
            (function == 0x0B41 || function == 0x0940) && bytes == ((function >> 8) + 3) * 2;
        if (dibAt != 0 && !deviceSource && record.size() > dibAt)
            keepLargest(best, checkPackedDib(record.sliced(dibAt)));
        pos += bytes;
    }
    return best ? loadDib(*best) : QImage();
}

QImage RtfPicture::fromEmf(QByteArrayView emf)
{
    // EMR_HEADER first, with its " EMF" signature
    if (!fits(emf, 0, 44) || u32(emf, 0) != 1 || u32(emf, 40) != 0x464D4520u)
        return {};
    qsizetype pos = 0;
    std::optional<Dib> best;
    for (int n = 0; n < kMaxRecords && fits(emf, pos, 8); ++n) {
        const quint32 type = u32(emf, pos);
        const qint64 size = u32(emf, pos + 4);
        if (size < 8 || !fits(emf, pos, size) || type == 14) // 14: EMR_EOF
            break;
        const QByteArrayView record = emf.sliced(pos, size);
        qsizetype fieldsAt = 0; // offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc, from the record's start
        switch (type) {
        case 80: // EMR_SETDIBITSTODEVICE
        case 81: // EMR_STRETCHDIBITS
            fieldsAt = 48;
            break;
        case 76: // EMR_BITBLT
        case 77: // EMR_STRETCHBLT
            fieldsAt = 84;
            break;
        default:
            break;
        }
        if (fieldsAt != 0 && fits(record, fieldsAt, 16)) {
            const qint64 offBmi = u32(record, fieldsAt);
            const qint64 cbBmi = u32(record, fieldsAt + 4);
            const qint64 offBits = u32(record, fieldsAt + 8);
            const qint64 cbBits = u32(record, fieldsAt + 12);
            // A blit with a brush only has no source bitmap: both sizes are 0.
            if (cbBmi > 0 && cbBits > 0 && fits(record, offBmi, cbBmi) && fits(record, offBits, cbBits))
                keepLargest(best, checkDib(record.sliced(offBmi, cbBmi), record.sliced(offBits, cbBits)));
        }
        pos += size;
    }
    return best ? loadDib(*best) : QImage();
}

RtfPicture RtfPicture::decode(const RtfNode* group)
{
    RtfPicture picture;
    if (!group || !group->isGroup())
        return picture;
    const RtfPictureGroup p = RtfPictureGroup::read(group);
    switch (p.format) {
    case RtfPictureGroup::Format::Png:
        picture.m_kind = Kind::Png;
        break;
    case RtfPictureGroup::Format::Jpeg:
        picture.m_kind = Kind::Jpeg;
        break;
    case RtfPictureGroup::Format::Wmf:
        picture.m_kind = Kind::Wmf;
        break;
    case RtfPictureGroup::Format::Emf:
        picture.m_kind = Kind::Emf;
        break;
    case RtfPictureGroup::Format::Dib:
    case RtfPictureGroup::Format::Ddb:
        picture.m_kind = Kind::Bitmap;
        break;
    case RtfPictureGroup::Format::None:
        break;
    }
    const bool ddb = p.format == RtfPictureGroup::Format::Ddb;

    QImage image;
    if (const std::optional<QByteArray>& data = p.data) {
        switch (picture.m_kind) {
        case Kind::Png:
            image = readBounded(*data, "PNG");
            break;
        case Kind::Jpeg:
            image = readBounded(*data, "JPEG");
            break;
        case Kind::Wmf:
            image = fromWmf(*data);
            break;
        case Kind::Emf:
            image = fromEmf(*data);
            break;
        case Kind::Bitmap:
            image = ddb ? fromDdb(*data, p.picw, p.pich, p.ddbBits, p.ddbPlanes, p.ddbWidthBytes)
                        : fromDib(*data);
            break;
        case Kind::Other:
            // no format word: only the two signatures that cannot be mistaken
            if (startsWith(*data, "\x89PNG\r\n\x1a\n"))
                image = readBounded(*data, "PNG");
            else if (startsWith(*data, "\xFF\xD8\xFF"))
                image = readBounded(*data, "JPEG");
            break;
        }
    }

    const bool metafile = picture.m_kind == Kind::Wmf || picture.m_kind == Kind::Emf;
    const double baseW = baseTwips(p.goalw, p.picw, image.width(), metafile);
    const double baseH = baseTwips(p.goalh, p.pich, image.height(), metafile);
    picture.m_sizeTwips =
        QSize(shownTwips(baseW, p.cropl, p.cropr, p.scalex), shownTwips(baseH, p.cropt, p.cropb, p.scaley));

    if (!image.isNull()) {
        const int left = cropPixels(p.cropl, baseW, image.width());
        const int right = cropPixels(p.cropr, baseW, image.width());
        const int top = cropPixels(p.cropt, baseH, image.height());
        const int bottom = cropPixels(p.cropb, baseH, image.height());
        const QRect kept(left, top, image.width() - left - right, image.height() - top - bottom);
        if (kept.isEmpty() || picture.m_sizeTwips.isEmpty())
            image = QImage();
        else if (kept != image.rect())
            image = image.copy(kept);
    }
    picture.m_image = image;
    return picture;
}

QImage RtfPicture::placeholder(QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    const int w = qMin(pixels.width(), kMaxDimension);
    const int h = qMin(pixels.height(), kMaxDimension);
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(qRgb(0xF4, 0xF4, 0xF4));
    const QRgb border = qRgb(0xA0, 0xA0, 0xA0);
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, border);
        image.setPixel(x, h - 1, border);
    }
    for (int y = 0; y < h; ++y) {
        image.setPixel(0, y, border);
        image.setPixel(w - 1, y, border);
    }
    return image;
}

} // namespace richtext
