#pragma once

#include <QByteArray>
#include <optional>

namespace richtext {

struct RtfNode;

// What a "{\pict ...}" group says of its picture, read in one pass over its words: the format, the stored
// extent, the goal size, the scale and the crop, the layout of a device-dependent bitmap, and the data.
// Decoding the data into an image is RtfPicture's (Qt) business.
struct RtfPictureGroup
{
    enum class Format
    {
        None, // no format word, or one we cannot draw (\macpict, \pmmetafile...)
        Png,  // \pngblip
        Jpeg, // \jpegblip
        Wmf,  // \wmetafileN
        Emf,  // \emfblip
        Dib,  // \dibitmapN: a DIB without its file header
        Ddb,  // \wbitmapN: a device-dependent bitmap
    };

    Format format = Format::None;
    qint32 picw = 0, pich = 0;   // the stored extent: pixels, or hundredths of a millimetre for metafiles
    qint32 goalw = 0, goalh = 0; // the goal size in twips
    qint32 scalex = 100, scaley = 100;
    qint32 cropl = 0, cropr = 0, cropt = 0, cropb = 0; // twips
    qint32 ddbBits = 1, ddbPlanes = 1, ddbWidthBytes = 0;
    // The hex digits of the group's text (anything else skipped) and its \bin payloads, in order; nullopt
    // when damaged: an odd number of hex digits, or a \bin whose payload is not all there. Nested groups
    // ("{\*\blipuid ...}", "{\*\picprop ...}") are not picture data.
    std::optional<QByteArray> data;

    // Reads `group`, the "{\pict ...}" group itself; a null node or one that is not a group gives an empty
    // record (no format, no data).
    static RtfPictureGroup read(const RtfNode* group);
};

} // namespace richtext
