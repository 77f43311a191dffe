#pragma once

#include <QTextFormat>
#include <array>

namespace richtext {

// Hands out one shared copy of formats that come again and again. Every paragraph and run builds its
// format afresh, and a format that was set property by property holds a private block of some 300 to
// 800 bytes; a long table's cells, held until the table is inserted, repeat a few formats thousands of
// times. The formats seen last are kept: an equal one is returned in place of the new one.
template <typename Format> class RtfSharedFormats
{
public:
    Format share(const Format& format)
    {
        for (const Format& kept : m_recent)
            if (kept == format)
                return kept;
        m_recent[m_next] = format;
        m_next = (m_next + 1) % m_recent.size();
        return format;
    }

private:
    // a table row's columns and the paragraphs between tables; a longer list would cost compares
    std::array<Format, 16> m_recent;
    size_t m_next = 0;
};

} // namespace richtext
