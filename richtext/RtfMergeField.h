#pragma once

#include "RtfCharFormat.h"

#include <QString>

namespace richtext {

struct RtfNode;
class RtfTree;

// A MERGEFIELD of the body, as found by RtfDocument::mergeFields(). A value: it keeps what the field held
// when it was found and stays usable with setMergeFieldResult() of the same document for the document's life.
class RtfMergeField
{
public:
    RtfMergeField() = default;

    bool isNull() const { return m_field == nullptr; }
    // The field name as written (quotes removed), or "" when null.
    const QString& name() const { return m_name; }
    // The whole field instruction ("MERGEFIELD ragsoc \* MERGEFORMAT").
    const QString& instruction() const { return m_instruction; }
    // The result text shown in place of the field when found (its first RtfContent::kMaxResultLength
    // characters).
    const QString& result() const { return m_result; }
    // The character formatting at the start of the result.
    const RtfCharFormat& format() const { return m_format; }

private:
    friend class RtfDocument;
    QString m_name;
    QString m_instruction;
    QString m_result;
    RtfCharFormat m_format;
    const RtfTree* m_owner = nullptr;
    quint64 m_generation = 0;
    RtfNode* m_field = nullptr;
};

} // namespace richtext
