#pragma once

#include <QString>

namespace richtext {

struct RtfNode;

// A bookmark of the body. Safe when null: a lookup that found nothing returns a null bookmark.
class RtfBookmark
{
public:
    RtfBookmark() = default;

    bool isNull() const { return m_start == nullptr; }
    // The name, or "" when null.
    const QString& name() const { return m_name; }
    // Whether nothing (no text, paragraph mark, field or object) stands between start and end; false for
    // a bookmark without an end marker.
    bool isEmpty() const { return m_empty; }
    // Whether the end marker was found.
    bool isClosed() const { return m_closed; }

private:
    friend class RtfDocument;
    QString m_name;
    bool m_empty = false;
    bool m_closed = false;
    const RtfNode* m_start = nullptr;
};

} // namespace richtext
