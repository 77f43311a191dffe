#pragma once

#include "RtfParseResult.h"
#include "RtfToken.h"

#include <vector>

namespace richtext {

// Splits RTF bytes into tokens and nothing more: what a token means is decided by the reader. It keeps the
// bounds that hostile input must not cross (nesting depth, control-word length, parameter range, binary
// lengths) and stops at the first violation; it never reads past the input and runs in linear time.
class RtfTokenizer
{
public:
    static constexpr int kMaxDepth = 512;
    static constexpr int kMaxWordLength = 32;
    static constexpr int kMaxParameterDigits = 10;

    // `input` must outlive the tokenizer and every token it returns.
    explicit RtfTokenizer(QByteArrayView input) : m_input(input) {}

    // The next token; End at the end of the input and for ever after an error (see result()).
    RtfToken next();

    // Ok while tokens come and at a clean end; otherwise the first error. Input that ends with groups still
    // open is UnexpectedEnd at the input size.
    const RtfParseResult& result() const { return m_result; }

    // Groups open after the last token returned.
    int depth() const { return m_depth; }

    // Tokenizes the whole input into `tokens` (End not included).
    static RtfParseResult tokenize(QByteArrayView input, std::vector<RtfToken>& tokens);

private:
    RtfToken fail(RtfStatus status, qsizetype offset);
    RtfToken escape(qsizetype start);
    RtfToken controlWord(qsizetype start);

    QByteArrayView m_input;
    qsizetype m_pos = 0;
    int m_depth = 0;
    RtfParseResult m_result;
    bool m_stopped = false;
};

} // namespace richtext
