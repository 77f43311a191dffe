#pragma once

#include "core/Error.h"

#include <QString>

namespace richtext {

// Why reading RTF stopped. The reader never guesses its way past one of these: a template or letter that a
// user broke is reported with the byte offset where the problem lies.
enum class RtfStatus
{
    Ok,                  // the whole input was read
    EmptyInput,          // there are no bytes at all
    NotRtf,              // the input does not open with "{\rtf" (only line breaks may come before it)
    UnexpectedEnd,       // the input ends inside a group or an escape: a truncated file
    UnbalancedGroupEnd,  // a "}" closes a group that was never opened
    NestingTooDeep,      // groups nested deeper than RtfTokenizer::kMaxDepth
    ControlWordTooLong,  // a control word with more than RtfTokenizer::kMaxWordLength letters
    ParameterOutOfRange, // a numeric parameter with more than ten digits or outside -2^31..2^31-1
    InvalidHexEscape,    // "\'" not followed by two hexadecimal digits
    InvalidBinaryLength, // "\binN" with N negative or larger than the bytes left in the input
};

// The outcome of tokenizing or reading RTF: a status and, unless it is Ok, the byte offset of the problem.
struct RtfParseResult
{
    RtfStatus status = RtfStatus::Ok;
    qsizetype offset = -1; // first byte of the offending token; the input size when the input ended early

    bool ok() const { return status == RtfStatus::Ok; }
    explicit operator bool() const { return ok(); }

    // The problem in Italian, for the user, with the offset ("" when Ok).
    QString message() const;
    core::Error toError() const { return core::Error(message(), offset); }
};

} // namespace richtext
