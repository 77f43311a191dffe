#include "RtfTextCodec.h"

#include "RtfNode.h"
#include "core/Text1252.h"

#include <array>

namespace richtext {

namespace {

struct Tables
{
    // Indexed by byte value.
    std::array<char16_t, 256> decode{};
    std::array<qint16, 0x2200> encodeHigh{}; // byte of each character below U+2200, -1 when none

    Tables()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString decoded = core::Text1252::decode(all);
        encodeHigh.fill(-1);
        for (int b = 0; b < 256; ++b) {
            // If the decoder does not return exactly one character per byte, each byte maps to the
            // character with the same code.
            const char16_t c = decoded.size() == 256 ? decoded[b].unicode() : char16_t(b);
            decode[b] = c;
            if (c < encodeHigh.size() && encodeHigh[c] < 0)
                encodeHigh[c] = qint16(b);
        }
    }
};

const Tables& tables()
{
    // Built on first use. C++ makes the initialisation of a function-local static thread-safe.
    static const Tables instance;
    return instance;
}

// Writes "\'" and two lowercase hex digits, high nibble first: 0x0a gives "\'0a".
void appendHex(QByteArray& out, uchar byte)
{
    static const char digits[] = "0123456789abcdef";
    out.append("\\'");
    out.append(digits[byte >> 4]);
    out.append(digits[byte & 0xF]);
}

} // namespace

QChar RtfTextCodec::decode(uchar byte)
{
    return QChar(tables().decode[byte]);
}

QByteArray RtfTextCodec::encode(QStringView text)
{
    const Tables& t = tables();
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case '\\':
            out.append("\\\\");
            continue;
        case '{':
            out.append("\\{");
            continue;
        case '}':
            out.append("\\}");
            continue;
        case '\n':
            out.append("\\line ");
            continue;
        case '\t':
            out.append("\\tab ");
            continue;
        case '\r':
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            appendHex(out, uchar(c));
        } else if (c < 0x80) {
            out.append(char(c));
        } else if (c < t.encodeHigh.size() && t.encodeHigh[c] >= 0x80) {
            appendHex(out, uchar(t.encodeHigh[c]));
        } else {
            // \u takes a signed 16-bit value; a character outside the BMP is written as its two surrogates.
            out.append("{\\uc1\\u");
            out.append(QByteArray::number(qint16(c)));
            out.append(" ?}");
        }
    }
    return out;
}

namespace {

void collectText(const RtfNode* group, QString& out)
{
    int uc = 1;
    int skip = 0;
    for (const RtfNode* child : group->children) {
        switch (child->type) {
        case RtfNodeType::Group:
            // A nested group ends any pending fallback in its parent.
            skip = 0;
            if (!child->isStarred())
                collectText(child, out);
            break;
        case RtfNodeType::Text:
            // Each text byte counts as one fallback unit.
            for (const char byte : child->raw) {
                if (skip > 0) {
                    --skip;
                    continue;
                }
                out.append(RtfTextCodec::decode(uchar(byte)));
            }
            break;
        case RtfNodeType::ControlSymbol:
            if (skip > 0) {
                --skip;
                break;
            }
            if (child->symbol == '\'')
                out.append(RtfTextCodec::decode(uchar(child->param)));
            else if (child->symbol == '\\' || child->symbol == '{' || child->symbol == '}')
                out.append(QLatin1Char(child->symbol));
            else if (child->symbol == '~')
                out.append(QChar(0xA0));
            break;
        case RtfNodeType::ControlWord:
            if (child->word == RtfWord::uc) {
                uc = qBound(0, child->param, 16);
            } else if (child->word == RtfWord::u) {
                out.append(QChar(char16_t(child->param)));
                skip = uc;
            } else if (skip > 0) {
                --skip;
            } else if (child->word == RtfWord::tab) {
                out.append(QLatin1Char('\t'));
            }
            break;
        case RtfNodeType::Binary:
            if (skip > 0)
                --skip;
            break;
        default:
            break;
        }
    }
}

} // namespace

QString RtfTextCodec::textOf(const RtfNode* group)
{
    QString out;
    collectText(group, out);
    return out;
}

} // namespace richtext
