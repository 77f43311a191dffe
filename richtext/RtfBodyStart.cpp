#include "RtfBodyStart.h"

#include "RtfNode.h"

namespace richtext {

bool RtfBodyStart::startsBody(const RtfNode* node)
{
    switch (node->type) {
    case RtfNodeType::Text:
        return !node->raw.trimmed().isEmpty();
    case RtfNodeType::ControlSymbol:
        return true;
    case RtfNodeType::Group: {
        // the head holds tables, document information and the first section's header and footer; a
        // starred group there is something readers may skip, unless the renderer shows it
        const RtfNode* head = node->head();
        if (!head)
            return true;
        const QByteArrayView w = head->letters();
        if (node->isStarred()) {
            static const QByteArrayView shown[] = {"bkmkstart", "bkmkend", "shppict", "fldinst"};
            for (QByteArrayView s : shown)
                if (w == s)
                    return true;
            return false;
        }
        static const QByteArrayView head_[] = {"fonttbl", "filetbl", "colortbl", "stylesheet", "info",
                                               "revtbl",  "header",  "headerl",  "headerr",    "headerf",
                                               "footer",  "footerl", "footerr",  "footerf"};
        for (QByteArrayView h : head_)
            if (w == h)
                return false;
        return true;
    }
    case RtfNodeType::ControlWord: {
        static const QByteArrayView body[] = {
            "pard", "plain", "par", "trowd", "s",  "f",    "fs",  "b",    "i",      "ul",    "cf",
            "ql",   "qc",    "qr",  "qj",    "li", "ri",   "fi",  "sb",   "sa",     "intbl", "page",
            "sect", "line",  "tab", "u",     "ls", "cell", "row", "lang", "ltrpar", "ltrch", "pagebb"};
        for (QByteArrayView w : body)
            if (node->letters() == w)
                return true;
        return false;
    }
    default:
        return false;
    }
}

qsizetype RtfBodyStart::indexIn(const RtfNode* root)
{
    for (qsizetype i = 0; i < qsizetype(root->children.size()); ++i)
        if (startsBody(root->children[size_t(i)]))
            return i;
    return qsizetype(root->children.size());
}

} // namespace richtext
