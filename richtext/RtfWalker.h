#pragma once

#include "RtfHeader.h"
#include "RtfState.h"

#include <QHash>
#include <array>
#include <vector>

namespace richtext {

struct RtfNode;
class RtfSink;

// The one reading of an RTF body: walks the tree in reading order, keeps the group-scoped character and
// paragraph state, the row definitions of every table depth, the section and the \uc fallback count, and
// tells a sink what it meets. What a control word means is decided here and nowhere else; sinks only turn
// the reports into their own output (the model's content, a Qt text document...).
//
// Paragraph and character styles of the stylesheet are applied where \s and \cs name them; the words that
// follow in the text override them, as in every writer's output.
class RtfWalker
{
public:
    // `root` is the "{\rtf" group; `header` must be the one read from it and outlive the walker.
    RtfWalker(const RtfNode* root, const RtfHeader& header);

    // The body: the root's children. Text and breaks among the head's groups (before RtfBodyStart) are
    // not body and are passed over.
    void walkBody(RtfSink& sink);
    // A destination read as text of its own (a header or footer): the children after its head word, with
    // the formatting the document starts with.
    void walkDestination(const RtfNode* group, RtfSink& sink);

    const RtfHeader& header() const { return m_header; }
    const RtfCharState& character() const { return m_stack.back().ch; }
    const RtfParaState& paragraph() const { return m_stack.back().para; }
    // The row definition of a table depth (1 the outer table).
    const RtfRowDefinition& row(int depth = 1) const;
    const RtfSectionState& section() const { return m_section; }
    // Document-wide switches.
    bool facingPages() const { return m_facingPages; }
    bool widowControl() const { return m_widowControl; }

    // Deepest nesting of groups and styles followed; deeper input was already refused by the reader.
    static constexpr int kMaxStyleDepth = 16;
    static constexpr int kMaxTableDepth = 64;

private:
    enum class BorderTarget : quint8
    {
        None,
        Paragraph, // with m_borderSide
        Box,       // all four sides of the paragraph
        Cell,
        Row,
    };

    struct State
    {
        RtfCharState ch;
        RtfParaState para;
        int uc = 1;
        BorderTarget target = BorderTarget::None;
        int side = 0;
    };

    void start(RtfSink& sink);
    void walkChildren(const RtfNode* group, qsizetype from, qsizetype headEnd = 0);
    void walkGroup(const RtfNode* group);
    void destination(const RtfNode* group, RtfWord head);
    void field(const RtfNode* group);
    void text(const RtfNode* node);
    void controlSymbol(const RtfNode* node);
    void controlWord(const RtfNode* node);
    // Formatting words, also those of a style; false when the word is not formatting.
    bool formattingWord(const RtfNode* node);
    bool characterWord(RtfWord word, const RtfNode* node);
    bool paragraphWord(RtfWord word, const RtfNode* node);
    bool tableWord(RtfWord word, const RtfNode* node);
    bool sectionWord(RtfWord word, const RtfNode* node);
    bool borderWord(RtfWord word, const RtfNode* node);
    void outputWord(const RtfNode* node);
    void applyStyle(RtfHeader::Style::Kind kind, int number);
    void collectStyle(RtfHeader::Style::Kind kind, int number, int depth,
                      std::vector<const RtfNode*>& words) const;
    void put(QStringView text, bool unicode = false);
    bool skipOne();
    RtfRowDefinition& rowDefinition();
    RtfCellDefinition& pendingCell();
    RtfBorder* borderTarget(int side);

    const RtfNode* m_root;
    const RtfHeader& m_header;
    RtfSink* m_sink = nullptr;
    std::vector<State> m_stack;
    std::vector<RtfRowDefinition> m_rows; // by table depth, [0] unused
    std::vector<RtfCellDefinition> m_pendingCells;
    RtfSectionState m_document; // the document's page, which \sectd gives back
    RtfSectionState m_section;
    bool m_facingPages = false;
    bool m_widowControl = false;
    // The words a style applies, its bases' first, gathered once per style.
    QHash<qint64, std::vector<const RtfNode*>> m_styleWords;
    int m_skip = 0;        // fallback characters of the last \u still to skip
    int m_resultDepth = 0; // field results being read
    QString m_buffer;
};

} // namespace richtext
