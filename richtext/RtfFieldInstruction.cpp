/*
 * Splits a field instruction such as `MERGEFIELD "ragione sociale" \* MERGEFORMAT` in one forward
 * pass of a Scanner over the text. The first word becomes the type in capitals, and the next word
 * that is not a switch becomes the argument. Each later backslash starts a switch, which is kept
 * together with its argument. Words after the argument that belong to no switch are read and
 * dropped.
 */
#include "RtfFieldInstruction.h"

namespace richtext {

namespace {

class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd()
    {
        skipSpace();
        return m_pos >= m_text.size();
    }
    bool atSwitch()
    {
        skipSpace();
        return m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\\');
    }

    // A bare word ends at white space, or also at a backslash when `stopAtBackslash`; a quoted one at its
    // closing quote (or the end).
    QString argument(bool stopAtBackslash)
    {
        skipSpace();
        QString out;
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"')) {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('"')) {
                if (m_text[m_pos] == QLatin1Char('\\') && m_pos + 1 < m_text.size() &&
                    (m_text[m_pos + 1] == QLatin1Char('"') || m_text[m_pos + 1] == QLatin1Char('\\')))
                    ++m_pos;
                out.append(m_text[m_pos++]);
            }
            if (m_pos < m_text.size())
                ++m_pos;
            return out;
        }
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace() &&
               !(stopAtBackslash && m_text[m_pos] == QLatin1Char('\\')))
            out.append(m_text[m_pos++]);
        return out;
    }

    // "\x" and, unless another switch follows, its argument.
    QString switchWithArgument()
    {
        // Takes the backslash and the character after it, or only the backslash when it ends the
        // text, so "\*" and "\b" come out whole.
        QString out = m_text.sliced(m_pos, qMin<qsizetype>(2, m_text.size() - m_pos)).toString();
        m_pos += out.size();
        if (!atEnd() && !atSwitch()) {
            const bool quoted = m_text[m_pos] == QLatin1Char('"');
            const QString value = argument(true);
            out += QLatin1Char(' ') + (quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value);
        }
        return out;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

RtfFieldInstruction::RtfFieldInstruction(QStringView instruction)
{
    Scanner scanner(instruction);
    if (scanner.atEnd())
        return;
    // The type stops at a backslash, so in "MERGEFIELD\*" the "\*" is read as a switch.
    m_type = scanner.argument(true).toUpper();
    if (!scanner.atEnd() && !scanner.atSwitch())
        m_argument = scanner.argument(true);
    while (!scanner.atEnd()) {
        if (scanner.atSwitch())
            m_switches.append(scanner.switchWithArgument());
        else
            scanner.argument(true); // a stray word: not part of anything we use
    }
}

QString RtfFieldInstruction::foldCase(QStringView name)
{
    QString out = name.toString();
    // Only A-Z change, so "Ragione" becomes "ragione", while "À" and other non-ASCII letters stay
    // as they are.
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

} // namespace richtext
