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
        if (node->isStarred())
            return (head->classes & RtfWordClass::ShownStarred) != 0;
        return (head->classes & RtfWordClass::HeadGroup) == 0;
    }
    case RtfNodeType::ControlWord:
        return (node->classes & RtfWordClass::StartsBody) != 0;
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
