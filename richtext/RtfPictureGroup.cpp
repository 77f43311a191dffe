/*
 * Turns a "{\pict ...}" group node into an RtfPictureGroup record. read() first scans the group's
 * direct control words for the format and the geometry. pictureData() then gathers the payload
 * from the group's direct text and \bin children. Neither pass descends into nested groups, so
 * they add no words and no data. When a word repeats, the last one wins.
 */
#include "RtfPictureGroup.h"

#include "RtfNode.h"

namespace richtext {

namespace {

// The picture data of the group: hex digits of its text (anything else skipped) and \bin payloads, in
// order. nullopt when the data is damaged: an odd number of hex digits, or a \bin node whose payload is
// not all there.
std::optional<QByteArray> pictureData(const RtfNode* group)
{
    QByteArray out;
    // The first nibble of a byte still waiting for its partner, or -1 when none is pending. For
    // example, text "4a" sets high to 4 and then appends byte 0x4a.
    int high = -1;
    for (const RtfNode* child : group->children) {
        if (child->type == RtfNodeType::Text) {
            for (const char c : child->raw) {
                int v = -1;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                // Spaces and any other non-hex bytes are skipped without breaking a pending pair,
                // so "4 a" also gives 0x4a.
                if (v < 0)
                    continue;
                if (high < 0) {
                    high = v;
                } else {
                    out.append(char(high << 4 | v));
                    high = -1;
                }
            }
        } else if (child->type == RtfNodeType::Binary) {
            // raw is "\binN" and its delimiting space, then exactly N payload bytes
            const QByteArrayView raw = child->raw;
            // Skips the four bytes of "\bin", an optional minus sign, the digits and the single
            // delimiting space. For example, "\bin3 abc" leaves at at 6, and 9 - 6 = 3 payload
            // bytes match the parameter, so "abc" is appended.
            qsizetype at = 4;
            if (at < raw.size() && raw[at] == '-')
                ++at;
            while (at < raw.size() && raw[at] >= '0' && raw[at] <= '9')
                ++at;
            if (at < raw.size() && raw[at] == ' ')
                ++at;
            // The data counts as damaged in three cases: a hex nibble left pending before the
            // binary bytes, a node that is not \bin with a parameter, or a payload length that
            // differs from the parameter.
            if (high >= 0 || child->word != RtfWord::bin || !child->hasParam || at > raw.size() ||
                child->param != raw.size() - at)
                return std::nullopt;
            out.append(raw.sliced(at));
        }
    }
    // A last hex digit with no partner makes the count odd.
    if (high >= 0)
        return std::nullopt;
    return out;
}

} // namespace

RtfPictureGroup RtfPictureGroup::read(const RtfNode* group)
{
    RtfPictureGroup out;
    // A null or non-group node gives the defaults: format None and data nullopt.
    if (!group || !group->isGroup())
        return out;
    // Only control words sitting directly in the group are read. Unknown words, text, binary nodes
    // and nested groups are passed over here.
    for (const RtfNode* child : group->children) {
        if (child->type != RtfNodeType::ControlWord)
            continue;
        // The parameter is taken whether or not the word carries one, and each case below stores
        // it unchanged.
        const qint32 v = child->param;
        switch (child->word) {
        case RtfWord::pngblip:
            out.format = Format::Png;
            break;
        case RtfWord::jpegblip:
            out.format = Format::Jpeg;
            break;
        case RtfWord::wmetafile:
            out.format = Format::Wmf;
            break;
        case RtfWord::emfblip:
            out.format = Format::Emf;
            break;
        case RtfWord::dibitmap:
            out.format = Format::Dib;
            break;
        case RtfWord::wbitmap:
            out.format = Format::Ddb;
            break;
        case RtfWord::picw:
            out.picw = v;
            break;
        case RtfWord::pich:
            out.pich = v;
            break;
        case RtfWord::picwgoal:
            out.goalw = v;
            break;
        case RtfWord::pichgoal:
            out.goalh = v;
            break;
        case RtfWord::picscalex:
            out.scalex = v;
            break;
        case RtfWord::picscaley:
            out.scaley = v;
            break;
        case RtfWord::piccropl:
            out.cropl = v;
            break;
        case RtfWord::piccropr:
            out.cropr = v;
            break;
        case RtfWord::piccropt:
            out.cropt = v;
            break;
        case RtfWord::piccropb:
            out.cropb = v;
            break;
        case RtfWord::wbmbitspixel:
            out.ddbBits = v;
            break;
        case RtfWord::wbmplanes:
            out.ddbPlanes = v;
            break;
        case RtfWord::wbmwidthbytes:
            out.ddbWidthBytes = v;
            break;
        default:
            break;
        }
    }
    // The data is read after the words, from the same direct children.
    out.data = pictureData(group);
    return out;
}

} // namespace richtext
