// Pictures read from "{\pict ...}" groups: formats, sizes and the damaged data that must give no image.
#include "richtext/RtfTree.h"
#include "richtext/qt/RtfPicture.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>
#include <limits>

using namespace richtext;
using Kind = RtfPicture::Kind;

// Registers the enum with Qt's meta-type system so the data-driven slots below can carry it in a
// column and QFETCH it.
Q_DECLARE_METATYPE(RtfPicture::Kind)

namespace {

// 4x3, every pixel a different colour: a decoder that flips rows, swaps channels or shifts by a pixel
// shows it.
QImage sample()
{
    // Each pixel is red 40+50x, green 30+90y, blue 220-30x-40y; the corner (3,2) is (190,210,50),
    // and every value stays within 0..255, so no channel clips.
    QImage image(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(40 + x * 50, 30 + y * 90, 220 - x * 30 - y * 40));
    return image;
}

QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 keeps JPEG as close to lossless as it goes; a failed encode aborts the run at
    // once, so no row is ever built from an empty fixture.
    if (!image.save(&buffer, format, 100))
        qFatal("cannot encode the fixture as %s", format);
    return bytes;
}

// The BMP without its 14-byte file header: what metafiles and \dibitmap carry.
QByteArray dibOf(const QImage& image)
{
    return encoded(image, "BMP").mid(14);
}

// Where the pixel bits start inside dibOf(image).
qsizetype bitsOffset(const QImage& image)
{
    // Bytes 10 to 13 of a BMP file hold, little-endian, where the pixel bits start counted from
    // the file's first byte; taking away the 14 bytes dibOf strips gives the same place inside the
    // DIB.
    return qFromLittleEndian<quint32>(encoded(image, "BMP").constData() + 10) - 14;
}

// put16 and put32 append in little-endian byte order, the order of the metafile and DIB fields
// built here.
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Overwrites four bytes at `at` in place without growing the array, so `at + 4` must not pass the
// end; the damaged-data rows use it to patch single header fields.
void set32(QByteArray& out, qsizetype at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}

QByteArray wmfRecord(quint16 function, QByteArray params)
{
    // A record's size counts 16-bit words including its own 6-byte header, hence the 3; odd-length
    // params get a zero byte so the count is whole. A 4-byte parameter list, as in wmfLineTo,
    // gives 3 + 2 = 5 words, 10 bytes.
    if (params.size() % 2)
        params.append('\0');
    QByteArray out;
    put32(out, quint32(3 + params.size() / 2));
    put16(out, function);
    return out + params;
}

// META_STRETCHDIB (0x0F43) or META_DIBSTRETCHBLT (0x0B41) drawing `image` at the origin.
QByteArray wmfBlit(const QImage& image, quint16 function = 0x0F43)
{
    QByteArray params;
    put32(params, 0x00CC0020); // SRCCOPY
    if (function == 0x0F43)
        put16(params, 0); // colour usage
    // Two groups of height, width and two zero coordinates give source and destination the same
    // extent and origin, so the bitmap is copied one to one. With the colour-usage word the fixed
    // part, record header included, is 6 + 4 + 2 + 16 = 28 bytes, which the "dib too large in a
    // wmf" row relies on.
    for (const int v : {image.height(), image.width(), 0, 0, image.height(), image.width(), 0, 0})
        put16(params, quint16(v));
    return wmfRecord(function, params + dibOf(image));
}

// A record with no bitmap in it: placed ahead of a blit it shows other records are passed over,
// and alone it makes a metafile with nothing to decode into an image.
QByteArray wmfLineTo()
{
    QByteArray params;
    put16(params, 30);
    put16(params, 40);
    return wmfRecord(0x0213, params);
}

QByteArray wmf(const QList<QByteArray>& records)
{
    // The header is 18 bytes, 9 words, and a closing record of function 0 ends the body; the total
    // size counts words, so 18 plus the body is halved, exactly, since every record built here is
    // an even number of bytes.
    QByteArray body;
    for (const QByteArray& r : records)
        body += r;
    body += wmfRecord(0x0000, {});
    QByteArray out;
    put16(out, 1);      // in memory
    put16(out, 9);      // header words
    put16(out, 0x0300); // version
    put32(out, quint32((18 + body.size()) / 2));
    put16(out, 0); // objects
    put32(out, 0); // largest record, unchecked
    put16(out, 0);
    return out + body;
}

QByteArray placeable(const QByteArray& metafile)
{
    // The placeable header is 22 bytes: bounding box 0,0 to 4,3, then 1440, four reserved bytes
    // and a checksum.
    QByteArray out;
    put32(out, 0x9AC6CDD7);
    put16(out, 0);
    for (const int v : {0, 0, 4, 3})
        put16(out, quint16(v));
    put16(out, 1440);
    put32(out, 0);
    quint16 checksum = 0;
    // The checksum XORs the first ten 16-bit words, the 20 bytes written so far, and is appended
    // as the eleventh.
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(out.constData() + 2 * i);
    put16(out, checksum);
    return out + metafile;
}

QByteArray emfRecord(quint32 type, const QByteArray& params)
{
    // An EMF record's size is in bytes and includes its 8-byte type-and-size header, so offsets
    // inside a record are measured from its type field.
    QByteArray out;
    put32(out, type);
    put32(out, quint32(8 + params.size()));
    return out + params;
}

// EMR_STRETCHDIBITS (81) with the bitmap info and the bits right after its fixed part.
QByteArray emfStretchDiBits(const QImage& image)
{
    const QByteArray dib = dibOf(image);
    const qsizetype split = bitsOffset(image);
    // Offsets in the record: 8 header bytes and 16 of bounds reach 24, six destination and source
    // values reach 48, then offBmiSrc at 48, cbBmiSrc 52, offBitsSrc 56, cbBitsSrc 60, usage 64,
    // raster operation 68 and destination size 72 and 76, so the fixed part ends at 80. The
    // damaged-data rows patch 48 and 60 by these numbers.
    QByteArray params(16, '\0'); // bounds
    for (const int v : {0, 0, 0, 0, image.width(), image.height()})
        put32(params, quint32(v));
    put32(params, 80);                          // offBmiSrc
    // The DIB is split at bitsOffset: header and colour table count as bitmap info, the rest as
    // bits, which start at 80 + split because the whole DIB is appended after the fixed part.
    put32(params, quint32(split));              // cbBmiSrc
    put32(params, quint32(80 + split));         // offBitsSrc
    put32(params, quint32(dib.size() - split)); // cbBitsSrc
    put32(params, 0);                           // DIB_RGB_COLORS
    put32(params, 0x00CC0020);
    put32(params, quint32(image.width()));
    put32(params, quint32(image.height()));
    return emfRecord(81, params + dib);
}

QByteArray emfLineTo()
{
    QByteArray params;
    put32(params, 30);
    put32(params, 40);
    return emfRecord(54, params);
}

QByteArray emf(const QList<QByteArray>& records)
{
    // The header record is 8 + 80 = 88 bytes, so the first record passed in starts at 88, the
    // stretchAt used by the damaged-data rows.
    QByteArray header(80, '\0');
    set32(header, 32, 0x464D4520); // " EMF", at 40 once the type and size come before
    set32(header, 36, 0x00010000);
    QByteArray out = emfRecord(1, header);
    for (const QByteArray& r : records)
        out += r;
    QByteArray eof;
    put32(eof, 0);
    put32(eof, 16);
    put32(eof, 20);
    return out + emfRecord(14, eof);
}

// The bits of a device-dependent 24-bit bitmap: rows top-down, blue-green-red, word-aligned.
QByteArray ddb24(const QImage& image)
{
    QByteArray out;
    // Rows round up to an even byte count: 4 pixels give (12+1)/2*2 = 12 bytes, matching
    // \wbmwidthbytes12 in the device-dependent row, while 3 pixels would give (9+1)/2*2 = 10 with
    // one padding byte.
    const int widthBytes = (image.width() * 3 + 1) / 2 * 2;
    for (int y = 0; y < image.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
        }
        out += row.leftJustified(widthBytes, '\0');
    }
    return out;
}

// Hex as word processors write it: lines of 64 digits.
QByteArray hexLines(const QByteArray& data)
{
    const QByteArray hex = data.toHex();
    QByteArray out;
    // Two digits a byte, 64 to a line, each line ended by CRLF: 100 bytes give 200 digits in lines
    // of 64, 64, 64 and 8.
    for (qsizetype i = 0; i < hex.size(); i += 64)
        out += hex.mid(i, 64) + "\r\n";
    return out;
}

QByteArray pict(const QByteArray& words, const QByteArray& hexData)
{
    // The picture words follow \pict directly, then a line break before the data; for a \bin
    // picture the raw bytes travel inside `words` and hexData is empty.
    return "{\\rtf1\\ansi{\\pict" + words + "\r\n" + hexData + "}\\par}";
}

QByteArray pictHex(const QByteArray& words, const QByteArray& data)
{
    return pict(words, hexLines(data));
}

const RtfNode* findPict(const RtfNode* node)
{
    if (!node || !node->isGroup())
        return nullptr;
    // Depth-first and pre-order: a group is matched by the letters of its first node before its
    // children are searched, so the outermost, earliest \pict wins; a null or non-group node ends
    // that branch.
    if (const RtfNode* head = node->head(); head && head->letters() == "pict")
        return node;
    for (const RtfNode* child : node->children)
        if (const RtfNode* found = findPict(child))
            return found;
    return nullptr;
}

// Reads `rtf` and decodes its first picture; `found` tells whether the RTF was read and held a picture.
RtfPicture decodeRtf(const QByteArray& rtf, bool* found)
{
    RtfTree tree;
    // A failed read and a document without \pict both end in decode(nullptr), which gives a 0x0
    // size and no image; `found` is what tells those apart from a picture that would not decode.
    const RtfNode* group = tree.read(rtf).ok() ? findPict(tree.root()) : nullptr;
    *found = group != nullptr;
    return RtfPicture::decode(group);
}

// Empty when equal within `tolerance` on every channel, else the first difference.
QString pixelDifference(const QImage& got, const QImage& expected, int tolerance)
{
    // Sizes are compared first, so a wrong size gives one plain message instead of reading pixels
    // out of range; alpha is never compared.
    if (got.size() != expected.size())
        return QStringLiteral("size %1x%2").arg(got.width()).arg(got.height());
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // A channel may differ by at most `tolerance`: with 6, as for the JPEG row, 200
            // against 205 passes and 200 against 207 fails.
            if (qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance ||
                qAbs(qBlue(a) - qBlue(b)) > tolerance)
                return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(a & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(b & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    }
    return {};
}

// 60 by 45 twips is the 4x3 sample at 15 twips a pixel, the size it also gets with no size words
// at all; every damaged-data row carries it, so the size must survive when the data does not.
const QByteArray kGoal = "\\picwgoal60\\pichgoal45";

} // namespace

class TestRtfPicture : public QObject
{
    Q_OBJECT

private slots:
    void decodesImage_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QSize>("twips");
        QTest::addColumn<QImage>("expected");
        // The tolerance is per channel; only the lossy JPEG row needs one above zero.
        QTest::addColumn<int>("tolerance");

        const QImage s = sample();
        const QSize t(60, 45);
        QTest::addRow("png") << pictHex("\\pngblip\\picw4\\pich3" + kGoal, encoded(s, "PNG")) << Kind::Png
                             << t << s << 0;
        // A flat colour keeps JPEG's loss within 6 on every channel; with \picw8\pich8 and no
        // goal, 8 pixels at 15 twips give the expected 120 by 120.
        const QImage flat = solid({8, 8}, qRgb(200, 60, 30));
        QTest::addRow("jpeg, size from its pixels")
            << pictHex("\\jpegblip\\picw8\\pich8", encoded(flat, "JPEG")) << Kind::Jpeg << QSize(120, 120)
            << flat << 6;
        const QByteArray png = encoded(s, "PNG");
        // The \bin count is the PNG's exact byte length and a single space ends the word, so the
        // raw bytes follow with no hex part at all.
        QTest::addRow("png as binary")
            << pict("\\pngblip" + kGoal + "\\bin" + QByteArray::number(png.size()) + " " + png, {})
            << Kind::Png << t << s << 0;
        QByteArray stray = hexLines(png);
        // Inserts four non-hex characters every 9 positions, walking back from 8 before the end so
        // each insert leaves the positions still to visit unmoved; the space, 'x', ';' and tab
        // must all be skipped and the image still decode exactly.
        for (qsizetype i = stray.size() - 8; i > 0; i -= 9)
            stray.insert(i, " x;\t");
        QTest::addRow("stray characters between digits")
            << pict("\\pngblip" + kGoal, stray) << Kind::Png << t << s << 0;
        // The {\*\blipuid} group holds 32 hex digits of its own; taken as picture data they would
        // put 16 bytes ahead of the PNG signature.
        QTest::addRow("nested groups are not data")
            << pict("{\\*\\blipuid 00112233445566778899aabbccddeeff}\\pngblip" + kGoal, hexLines(png))
            << Kind::Png << t << s << 0;
        QTest::addRow("dib") << pictHex("\\dibitmap0\\picw4\\pich3" + kGoal, dibOf(s)) << Kind::Bitmap << t
                             << s << 0;
        // \wbmwidthbytes12 matches ddb24's rows for 4 pixels; with no goal, \picw4\pich3 are
        // pixels and give the 60 by 45 twips expected.
        QTest::addRow("device-dependent bitmap")
            << pictHex("\\wbitmap0\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes12\\picw4\\pich3", ddb24(s))
            << Kind::Bitmap << t << s << 0;
        // The goal overrides \picw106\pich79, and the line record ahead of the blit must be passed
        // over to reach the bitmap.
        QTest::addRow("wmf with STRETCHDIB")
            << pictHex("\\wmetafile8\\picw106\\pich79" + kGoal, wmf({wmfLineTo(), wmfBlit(s)})) << Kind::Wmf
            << t << s << 0;
        QTest::addRow("wmf with DIBSTRETCHBLT")
            << pictHex("\\wmetafile8" + kGoal, wmf({wmfBlit(s, 0x0B41)})) << Kind::Wmf << t << s << 0;
        // The same metafile behind the 22-byte placeable header, which the decoder must step over.
        QTest::addRow("placeable wmf")
            << pictHex("\\wmetafile8" + kGoal, placeable(wmf({wmfBlit(s)}))) << Kind::Wmf << t << s << 0;
        QTest::addRow("emf with STRETCHDIBITS")
            << pictHex("\\emfblip\\picw106\\pich79" + kGoal, emf({emfLineTo(), emfStretchDiBits(s)}))
            << Kind::Emf << t << s << 0;
    }

    void decodesImage()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(Kind, kind);
        QFETCH(QSize, twips);
        QFETCH(QImage, expected);
        QFETCH(int, tolerance);
        bool found = false;
        const RtfPicture picture = decodeRtf(rtf, &found);
        // found comes first: false means the RTF was not read or held no \pict, and every later
        // check would fail for that reason alone.
        QVERIFY(found);
        QCOMPARE(picture.kind(), kind);
        QCOMPARE(picture.sizeTwips(), twips);
        QVERIFY(picture.hasImage());
        QCOMPARE(pixelDifference(picture.image(), expected, tolerance), QString());
    }

    void metafileGivesItsLargestBitmap_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        const QImage small = solid({2, 2}, qRgb(0, 0, 255));
        const QImage tiny = solid({1, 1}, qRgb(255, 0, 0));
        // Blits of 2x2, 4x3 and 1x1: the 4x3 sample is neither first nor last and is the largest
        // in width, height and area, so only picking the largest passes.
        QTest::addRow("wmf") << pictHex("\\wmetafile8",
                                        wmf({wmfBlit(small), wmfBlit(sample()), wmfBlit(tiny)}));
        QTest::addRow("emf") << pictHex(
            "\\emfblip", emf({emfStretchDiBits(small), emfStretchDiBits(sample()), emfStretchDiBits(tiny)}));
    }

    void metafileGivesItsLargestBitmap()
    {
        QFETCH(QByteArray, rtf);
        bool found = false;
        const RtfPicture picture = decodeRtf(rtf, &found);
        QVERIFY(found);
        QCOMPARE(pixelDifference(picture.image(), sample(), 0), QString());
    }

    void displaySize_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QSize>("twips");

        // A metafile of one line record has no bitmap, so its size can come only from the words,
        // never from pixels.
        const QByteArray vector = hexLines(wmf({wmfLineTo()}));
        const QByteArray png = hexLines(encoded(sample(), "PNG"));
        // 2540 hundredths of a millimetre is one inch, 1440 twips; 1270 is half of it, 720.
        QTest::addRow("metafile extent in hundredths of a millimetre")
            << pict("\\wmetafile8\\picw2540\\pich1270", vector) << QSize(1440, 720);
        // 8 by 6 pixels at 15 twips a pixel give 120 by 90.
        QTest::addRow("bitmap extent in pixels") << pict("\\pngblip\\picw8\\pich6", png) << QSize(120, 90);
        QTest::addRow("goal wins over extent")
            << pict("\\wmetafile8\\picw2540\\pich1270\\picwgoal300\\pichgoal200", vector) << QSize(300, 200);
        QTest::addRow("no size words: the image's pixels") << pict("\\pngblip", png) << QSize(60, 45);
        // Scales are percentages of the goal: 600 at 50 gives 300, 450 at 200 gives 900.
        QTest::addRow("scaled") << pict("\\pngblip\\picwgoal600\\pichgoal450\\picscalex50\\picscaley200", png)
                                << QSize(300, 900);
        // Crops come off the goal before scaling: width 600-100-100 = 400, then 50% = 200; height
        // 450-50 = 400 with no y scale.
        QTest::addRow("cropped, then scaled")
            << pict("\\pngblip\\picwgoal600\\pichgoal450\\piccropl100\\piccropr100\\piccropt50\\picscalex50",
                    png)
            << QSize(200, 400);
        // A crop of -150 adds 150: 450 + 150 = 600.
        QTest::addRow("negative crop adds a margin")
            << pict("\\pngblip\\picwgoal600\\pichgoal450\\piccropb-150", png) << QSize(600, 600);
        // 800 twips cropped from a 600 width leave nothing, and the width stops at 0 rather than
        // going negative.
        QTest::addRow("cropped beyond the picture")
            << pict("\\pngblip\\picwgoal600\\pichgoal450\\piccropl400\\piccropr400", png) << QSize(0, 450);
        // Height 450 - 2147483647 falls below zero and stops at 0; width 600 + 2147483648 passes
        // the qint32 range and is held at INT32_MAX / 2, 1073741823.
        QTest::addRow("extreme crop of a bitmap")
            << pict("\\pngblip\\picwgoal600\\pichgoal450\\piccropt2147483647\\piccropl-2147483648", png)
            << QSize(std::numeric_limits<qint32>::max() / 2, 0);
        // A goal width of 2147483647 scaled by 2147483647% and a height of 10 with a crop of
        // -2147483648 both overflow a qint32, and both end at the same bound, INT32_MAX / 2.
        QTest::addRow("extreme values stay in range")
            << pict("\\wmetafile8\\picwgoal2147483647\\pichgoal10\\picscalex2147483647\\piccropt-2147483648",
                    vector)
            << QSize(std::numeric_limits<qint32>::max() / 2, std::numeric_limits<qint32>::max() / 2);
    }

    void displaySize()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QSize, twips);
        bool found = false;
        const RtfPicture picture = decodeRtf(rtf, &found);
        QVERIFY(found);
        QCOMPARE(picture.sizeTwips(), twips);
    }

    void cropCutsTheImage()
    {
        // 150 twips a pixel: the crop leaves the middle 2x2 of the 4x3 sample
        bool found = false;
        const RtfPicture picture =
            decodeRtf(pictHex("\\pngblip\\picwgoal600\\pichgoal450\\piccropl150\\piccropr150\\piccropt150",
                              encoded(sample(), "PNG")),
                      &found);
        QVERIFY(found);
        // 600-150-150 = 300 across and 450-150 = 300 down: two sample pixels each way, from column
        // 1 and row 1.
        QCOMPARE(picture.sizeTwips(), QSize(300, 300));
        QCOMPARE(pixelDifference(picture.image(), sample().copy(1, 1, 2, 2), 0), QString());
    }

    void undrawableKeepsKindAndSize_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QSize>("twips");
        // 2540 by 1270 hundredths of a millimetre give 1440 by 720 twips, as in displaySize,
        // though nothing can be drawn.
        QTest::addRow("vector wmf") << pictHex("\\wmetafile8\\picw2540\\pich1270", wmf({wmfLineTo()}))
                                    << Kind::Wmf << QSize(1440, 720);
        QTest::addRow("vector emf") << pictHex("\\emfblip" + kGoal, emf({emfLineTo()})) << Kind::Emf
                                    << QSize(60, 45);
        // A \macpict of 64 filler bytes is kept as Kind::Other with the goal's size.
        QTest::addRow("macintosh picture")
            << pictHex("\\macpict" + kGoal, QByteArray(64, '\x11')) << Kind::Other << QSize(60, 45);
    }

    void undrawableKeepsKindAndSize()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(Kind, kind);
        QFETCH(QSize, twips);
        bool found = false;
        const RtfPicture picture = decodeRtf(rtf, &found);
        QVERIFY(found);
        QCOMPARE(picture.kind(), kind);
        QCOMPARE(picture.sizeTwips(), twips);
        QVERIFY(!picture.hasImage());
    }

    void damagedDataGivesNoImage_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        const QImage s = sample();
        const QByteArray png = encoded(s, "PNG");
        const QByteArray wmfWords = "\\wmetafile8" + kGoal;
        const QByteArray emfWords = "\\emfblip" + kGoal;
        const QByteArray dibWords = "\\dibitmap0" + kGoal;

        // The first half of the PNG: its header promises more than follows.
        QTest::addRow("truncated png") << pictHex("\\pngblip" + kGoal, png.left(png.size() / 2));
        const QByteArray metafile = wmf({wmfBlit(s)});
        // Dropping 30 bytes removes the 6-byte closing record and the last 24 bytes of the blit's
        // bits.
        QTest::addRow("truncated wmf") << pictHex(wmfWords, metafile.left(metafile.size() - 30));
        // mid(1) drops the first digit, so every later pair straddles two bytes and one digit is
        // left over.
        QTest::addRow("odd number of hex digits") << pict(wmfWords, hexLines(metafile).mid(1));
        QTest::addRow("odd digit left at the end") << pict("\\pngblip" + kGoal, hexLines(png) + "a");

        QByteArray pastEnd = metafile;
        // Offset 18 is the size field of the first record, right after the 9-word header;
        // 0x7FFFFFFF words reach far past the data.
        set32(pastEnd, 18, 0x7FFFFFFF);
        QTest::addRow("wmf record past the end") << pictHex(wmfWords, pastEnd);
        // Six zero bytes make a record of size 0 ahead of the blit: stepping by that size would
        // never advance.
        QByteArray zeroRecord(6, '\0');
        QTest::addRow("wmf zero-size record")
            << pictHex(wmfWords, wmf({wmfLineTo(), zeroRecord + wmfBlit(s)}));
        // A size of 2 words is less than the 3-word record header itself.
        QByteArray shortRecord;
        put32(shortRecord, 2);
        put16(shortRecord, 0x0F43);
        QTest::addRow("wmf record shorter than its header")
            << pictHex(wmfWords, wmf({shortRecord + wmfBlit(s)}));
        // placeable({}) is the 22-byte header with no metafile after it.
        QTest::addRow("placeable header alone") << pictHex(wmfWords, placeable({}));

        // An 8-byte record of type 81 whose size field is 0, placed before a good STRETCHDIBITS
        // record.
        QByteArray zeroEmf(8, '\0');
        set32(zeroEmf, 0, 81);
        QTest::addRow("emf zero-size record") << pictHex(emfWords, emf({zeroEmf + emfStretchDiBits(s)}));
        const qsizetype stretchAt = 88; // after the header record
        // From stretchAt, +48 is offBmiSrc, +60 cbBitsSrc and +4 the record size, by the layout
        // built in emfStretchDiBits.
        QByteArray badOffset = emf({emfStretchDiBits(s)});
        // 0xFFFFFFF0 added to any offset inside the record overflows 32 bits.
        set32(badOffset, stretchAt + 48, 0xFFFFFFF0);
        QTest::addRow("emf bitmap info past the record") << pictHex(emfWords, badOffset);
        QByteArray hugeBits = emf({emfStretchDiBits(s)});
        // cbBitsSrc of 0xFFFFFFFF claims more bits than the whole record holds.
        set32(hugeBits, stretchAt + 60, 0xFFFFFFFF);
        QTest::addRow("emf bits larger than the record") << pictHex(emfWords, hugeBits);
        QByteArray emfPastEnd = emf({emfStretchDiBits(s)});
        // A record size of 0x7FFFFFF0 bytes, far beyond the end of the data.
        set32(emfPastEnd, stretchAt + 4, 0x7FFFFFF0);
        QTest::addRow("emf record past the end") << pictHex(emfWords, emfPastEnd);

        // Offsets into the DIB's info header: width at 4, height at 8, the low byte of the bit
        // count at 14, the colour count at 32, all little-endian.
        const auto patchedDib = [&](qsizetype at, quint32 value) {
            QByteArray dib = dibOf(s);
            set32(dib, at, value);
            return dib;
        };
        // 100000 by 100000 is ten billion pixels, more than a qint32 can count.
        QByteArray absurd = patchedDib(4, 100000);
        set32(absurd, 8, 100000);
        QTest::addRow("dib of absurd size") << pictHex(dibWords, absurd);
        // The height stays 3, so there are only 30003 pixels; the width alone must be refused.
        QTest::addRow("dib of 10001 pixels across") << pictHex(dibWords, patchedDib(4, 10001));
        // quint32(-4) stores -4 in the width field.
        QTest::addRow("dib of negative width") << pictHex(dibWords, patchedDib(4, quint32(-4)));
        // A negative height marks top-down rows, and 0x80000000 is the one height whose negation
        // does not fit in a qint32.
        QTest::addRow("dib of the most negative height") << pictHex(dibWords, patchedDib(8, 0x80000000));
        QTest::addRow("dib too large in a wmf") << pictHex(wmfWords, [&] {
            QByteArray w = wmf({wmfBlit(s)});
            // The metafile header is 18 bytes and the blit's fixed part 28, so the DIB starts at
            // 46; its width at +4 and height at +8 become 9000 each.
            set32(w, 18 + 28 + 4, 9000);
            set32(w, 18 + 28 + 8, 9000);
            return w;
        }());
        // A colour count of 1000 asks for a palette far longer than anything after the header.
        QTest::addRow("dib colour table past the end") << pictHex(dibWords, patchedDib(32, 1000));
        // chopped(4) takes four bytes off the bits, so the last stored row is short.
        QTest::addRow("dib with rows missing") << pictHex(dibWords, dibOf(s).chopped(4));
        QTest::addRow("dib of unknown depth") << pictHex(dibWords, [&] {
            QByteArray dib = dibOf(s);
            // A bit count of 7 is no depth a DIB defines.
            dib[14] = 7;
            return dib;
        }());
        // 5000 bytes a row over 3 rows need 15000 bytes; ddb24 gives 36.
        QTest::addRow("device-dependent bitmap wider than its data")
            << pictHex("\\wbitmap0\\wbmbitspixel24\\wbmwidthbytes5000\\picw4\\pich3" + kGoal, ddb24(s));
        // 2000000000 by 2000000000 one-bit pixels, with 64 zero bytes to back them.
        QTest::addRow("device-dependent bitmap of absurd size") << pictHex(
            "\\wbitmap0\\wbmbitspixel1\\picw2000000000\\pich2000000000" + kGoal, QByteArray(64, '\0'));

        QByteArray wide = png;
        // Bytes 16 to 19 of a PNG are its width, big-endian, after the 8-byte signature and the
        // first chunk's length and type.
        qToBigEndian<quint32>(100000, wide.data() + 16); // the header's width
        QTest::addRow("png of absurd width") << pictHex("\\pngblip" + kGoal, wide);
    }

    void damagedDataGivesNoImage()
    {
        QFETCH(QByteArray, rtf);
        bool found = false;
        const RtfPicture picture = decodeRtf(rtf, &found);
        QVERIFY(found);
        QVERIFY(!picture.hasImage());
        // Every row carries kGoal, so the size must still come out as 60 by 45 when the data is
        // refused.
        QCOMPARE(picture.sizeTwips(), QSize(60, 45));
    }

    void binaryShorterThanDeclared()
    {
        // The reader refuses such a \bin itself; a tree edited in memory must still not be read past.
        const QByteArray png = encoded(sample(), "PNG");
        RtfTree tree;
        QVERIFY(
            tree.read(pict("\\pngblip" + kGoal + "\\bin" + QByteArray::number(png.size()) + " " + png, {}))
                .ok());
        // findPict returns a const node; the tree built here owns it, and the cast lets the test
        // edit it in place.
        RtfNode* group = const_cast<RtfNode*>(findPict(tree.root()));
        QVERIFY(group);
        // Decoding first proves the untouched picture is good, so the later failure comes only
        // from the edited count.
        QVERIFY(RtfPicture::decode(group).hasImage());
        for (RtfNode* child : group->children)
            if (child->type == RtfNodeType::Binary)
                child->param = qint32(png.size() + 1);
        const RtfPicture picture = RtfPicture::decode(group);
        QVERIFY(!picture.hasImage());
        QCOMPARE(picture.sizeTwips(), QSize(60, 45));
    }

    void notAPictureGroup()
    {
        // A null group stands for no picture: the 0x0 size and no image that decodeRtf gets when
        // nothing was found.
        QCOMPARE(RtfPicture::decode(nullptr).sizeTwips(), QSize(0, 0));
        QVERIFY(!RtfPicture::decode(nullptr).hasImage());
    }

    void placeholder_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::addRow("small") << QSize(3, 3) << QSize(3, 3);
        QTest::addRow("wide") << QSize(120, 40) << QSize(120, 40);
        // The width is held at kMaxDimension and the height kept as asked.
        QTest::addRow("beyond the bound") << QSize(50000, 7) << QSize(RtfPicture::kMaxDimension, 7);
        // An invalid expected size marks the rows whose zero or negative width must give a null
        // image.
        QTest::addRow("empty") << QSize(0, 10) << QSize();
        QTest::addRow("negative") << QSize(-5, 10) << QSize();
    }

    void placeholder()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        const QImage image = RtfPicture::placeholder(requested);
        // No pixel may be read from a null image, so those rows end here.
        if (!expected.isValid()) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), expected);
        const int w = image.width();
        const int h = image.height();
        // The centre: for a 3x3 request it is (1,1), the only pixel off the edges, so the border
        // may be one pixel thick at most.
        const QRgb fill = image.pixel(w / 2, h / 2);
        QVERIFY(qRed(fill) == qGreen(fill) && qGreen(fill) == qBlue(fill));
        QVERIFY2(qGray(fill) >= 235 && qGray(fill) < 255, "the inside is a very light grey");
        // The four corners and the middle of each edge; each must be a neutral grey more than 40
        // levels darker than the inside.
        for (const QPoint p :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0),
              QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)}) {
            const QRgb border = image.pixel(p);
            QVERIFY(qRed(border) == qGreen(border) && qGreen(border) == qBlue(border));
            QVERIFY2(qGray(border) < qGray(fill) - 40, "the border is a grey darker than the inside");
        }
    }
};

QTEST_MAIN(TestRtfPicture)
#include "TestRtfPicture.moc"
