/*
 * Splits RTF bytes into tokens one at a time. next() dispatches on the current byte, escape() and
 * controlWord() handle backslash sequences, and tokenize() calls next() until the End token. The
 * tokenizer tracks brace depth and stops for good at the first error, recording the status and
 * offset in m_result. After a stop, next() keeps returning End. Each token's offset and length
 * cover its bytes exactly and m_pos moves past them, so tokens follow one another without gaps.
 */
#include "RtfTokenizer.h"

namespace richtext {

namespace {

// ASCII letters only, so bytes from 0x80 end a control word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for any non-hex byte, which makes \'hh fail.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An End token has length 0 and empty views.
RtfToken endToken(qsizetype offset)
{
    RtfToken token;
    token.offset = offset;
    return token;
}

RtfToken make(RtfToken::Type type, QByteArrayView input, qsizetype start, qsizetype length)
{
    RtfToken token;
    token.type = type;
    token.offset = start;
    token.length = length;
    token.bytes = input.sliced(start, length);
    return token;
}

} // namespace

// Records the error and latches m_stopped. The End token carries the error's offset.
RtfToken RtfTokenizer::fail(RtfStatus status, qsizetype offset)
{
    m_result.status = status;
    m_result.offset = offset;
    m_stopped = true;
    return endToken(offset);
}

RtfToken RtfTokenizer::next()
{
    const qsizetype size = m_input.size();
    // After a stop, End comes at the input's size for a clean finish, or at the error's offset
    // otherwise.
    if (m_stopped)
        return endToken(m_result.ok() ? size : m_result.offset);
    if (m_pos >= size) {
        // Running out of input while a group is still open is an error, reported at the input's
        // size.
        if (m_depth > 0)
            return fail(RtfStatus::UnexpectedEnd, size);
        m_stopped = true;
        return endToken(size);
    }

    const qsizetype start = m_pos;
    const char c = m_input[start];
    switch (c) {
    case '{':
        // Depth is checked before it grows, so at most kMaxDepth groups are open at once.
        if (m_depth >= kMaxDepth)
            return fail(RtfStatus::NestingTooDeep, start);
        ++m_depth;
        ++m_pos;
        return make(RtfToken::Type::GroupStart, m_input, start, 1);
    case '}':
        // A closing brace with no open group stops the tokenizer at that brace.
        if (m_depth == 0)
            return fail(RtfStatus::UnbalancedGroupEnd, start);
        --m_depth;
        ++m_pos;
        return make(RtfToken::Type::GroupEnd, m_input, start, 1);
    case '\\':
        return escape(start);
    case '\r':
    case '\n':
        // A whole run of CR and LF bytes becomes one Ignorable token, so a Text token never spans
        // a line break.
        while (m_pos < size && (m_input[m_pos] == '\r' || m_input[m_pos] == '\n'))
            ++m_pos;
        return make(RtfToken::Type::Ignorable, m_input, start, m_pos - start);
    default:
        while (m_pos < size) {
            const char t = m_input[m_pos];
            if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n')
                break;
            ++m_pos;
        }
        return make(RtfToken::Type::Text, m_input, start, m_pos - start);
    }
}

RtfToken RtfTokenizer::escape(qsizetype start)
{
    const qsizetype size = m_input.size();
    // A backslash as the last byte has nothing to escape.
    if (start + 1 >= size)
        return fail(RtfStatus::UnexpectedEnd, size);
    const char c = m_input[start + 1];
    if (isLetter(c))
        return controlWord(start);
    if (c == '\'') {
        // \'hh needs four bytes. For example, "\'e9" gives parameter 14 * 16 + 9 = 233, while a
        // non-hex digit fails at the backslash.
        if (start + 4 > size)
            return fail(RtfStatus::UnexpectedEnd, size);
        const int high = hexValue(m_input[start + 2]);
        const int low = hexValue(m_input[start + 3]);
        if (high < 0 || low < 0)
            return fail(RtfStatus::InvalidHexEscape, start);
        m_pos = start + 4;
        RtfToken token = make(RtfToken::Type::ControlSymbol, m_input, start, 4);
        token.symbol = '\'';
        token.hasParameter = true;
        token.parameter = high * 16 + low;
        return token;
    }
    // Any other byte after the backslash, a line break included, makes a two-byte symbol.
    m_pos = start + 2;
    RtfToken token = make(RtfToken::Type::ControlSymbol, m_input, start, 2);
    token.symbol = c;
    return token;
}

RtfToken RtfTokenizer::controlWord(qsizetype start)
{
    const qsizetype size = m_input.size();
    qsizetype pos = start + 1;
    while (pos < size && isLetter(m_input[pos])) {
        // Letters are counted before another is taken, so a word of exactly kMaxWordLength letters
        // passes and one more letter fails.
        if (pos - start - 1 >= kMaxWordLength)
            return fail(RtfStatus::ControlWordTooLong, start);
        ++pos;
    }
    const QByteArrayView word = m_input.sliced(start + 1, pos - start - 1);

    bool hasParameter = false;
    qint64 value = 0;
    // A minus counts only when a digit follows it, so in "\foo-x" the minus is left to start the
    // next Text token.
    const bool negative = pos + 1 < size && m_input[pos] == '-' && isDigit(m_input[pos + 1]);
    if (negative)
        ++pos;
    if (pos < size && isDigit(m_input[pos])) {
        hasParameter = true;
        int digits = 0;
        while (pos < size && isDigit(m_input[pos])) {
            // The digit cap stops the tokenizer on a long digit run before the range check below.
            if (++digits > kMaxParameterDigits)
                return fail(RtfStatus::ParameterOutOfRange, start);
            value = value * 10 + (m_input[pos] - '0');
            ++pos;
        }
        if (negative)
            value = -value;
        // Only values that fit in qint32 pass: -2147483648 is accepted, 2147483648 fails.
        if (value < -2147483648LL || value > 2147483647LL)
            return fail(RtfStatus::ParameterOutOfRange, start);
    }
    // One space after the word is its delimiter and belongs to the token; a second space starts
    // text.
    if (pos < size && m_input[pos] == ' ')
        ++pos;

    // \bin without a parameter has value 0 and an empty payload. A negative count, or one that
    // runs past the input, fails at the backslash.
    if (word == "bin") {
        // The payload starts right after the delimiter and may hold any byte, braces included.
        if (value < 0 || value > size - pos)
            return fail(RtfStatus::InvalidBinaryLength, start);
        const qsizetype payloadStart = pos;
        pos += value;
        m_pos = pos;
        RtfToken token = make(RtfToken::Type::Binary, m_input, start, pos - start);
        token.word = word;
        token.hasParameter = hasParameter;
        token.parameter = qint32(value);
        token.payload = m_input.sliced(payloadStart, value);
        return token;
    }

    m_pos = pos;
    RtfToken token = make(RtfToken::Type::ControlWord, m_input, start, pos - start);
    token.word = word;
    token.hasParameter = hasParameter;
    token.parameter = qint32(value);
    return token;
}

RtfParseResult RtfTokenizer::tokenize(QByteArrayView input, std::vector<RtfToken>& tokens)
{
    RtfTokenizer tokenizer(input);
    // Tokens are appended to `tokens` without clearing it, and the tokens read before an error
    // stay in it. The returned result tells whether the input was read to its end.
    for (RtfToken token = tokenizer.next(); token.type != RtfToken::Type::End; token = tokenizer.next())
        tokens.push_back(token);
    return tokenizer.result();
}

} // namespace richtext
