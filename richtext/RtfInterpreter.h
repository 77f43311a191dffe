#pragma once

#include "RtfColor.h"
#include "RtfContent.h"
#include "RtfWord.h"

#include <QHash>
#include <deque>
#include <optional>
#include <vector>

namespace richtext {

struct RtfNode;

// One pass over the body of a document in reading order, keeping the character, paragraph, row and section
// state that RTF defines (group-scoped, reset by \plain, \pard, \trowd, \sectd) and reporting bookmarks,
// fields and, on request, paragraphs and tables. Destinations other than fields and their results are not
// body text. Formatting that comes from styles is not resolved.
class RtfInterpreter
{
public:
    enum class Collect
    {
        Marks,     // bookmarks and fields only
        Everything // also paragraphs and tables
    };

    explicit RtfInterpreter(const RtfNode* root);
    ~RtfInterpreter();

    // With `stopAt`, reading stops once the first bookmark of that name has its paragraph's end: what the
    // operations at a bookmark need, at half the cost on average.
    RtfContent run(Collect what, QStringView stopAt = {});

private:
    struct State;
    struct RowDefinition;
    struct FieldCapture;

    void walkGroup(const RtfNode* group);
    void walkChildren(const RtfNode* group, qsizetype from);
    void destination(const RtfNode* group, RtfWord head);
    void field(const RtfNode* group);
    void controlWord(const RtfNode* node);
    void controlSymbol(const RtfNode* node);
    void text(const RtfNode* node);
    void put(QChar c);
    void appendToResults(QChar c);
    void content();
    void paragraphMark(RtfWord kind, const RtfNode* node);
    void endRow();
    void closeTable();
    bool skipOne();
    RtfCharFormat charFormat() const;
    RowDefinition& rowDefinition();

    const RtfNode* m_root;
    Collect m_collect = Collect::Everything;
    QString m_stopAt;
    bool m_stopped = false;
    QHash<int, QString> m_fonts;
    std::vector<std::optional<RtfColor>> m_colors;
    int m_defaultFont = 0;

    std::vector<State> m_stack;
    std::vector<RowDefinition> m_rows;
    int m_skip = 0;        // fallback characters of the last \u still to skip
    quint64 m_content = 0; // counts everything that is not formatting: text, marks, objects

    int m_paperWidth = 12240, m_marginLeft = 1800, m_marginRight = 1800;
    int m_sectionWidth = 12240, m_sectionLeft = 1800, m_sectionRight = 1800;

    QString m_paragraphText;
    std::optional<RtfCharFormat> m_paragraphFormat;
    QStringList m_cellParagraphs;
    std::optional<RtfCharFormat> m_cellFormat;
    QList<RtfTable::Cell> m_rowCells;
    RtfTable m_table;
    QString m_tableName;
    std::vector<size_t> m_awaitingTerminator;
    QHash<QString, std::deque<size_t>> m_openBookmarks; // starts without an end yet, by name, in body order
    std::vector<FieldCapture> m_fieldStack;

    RtfContent m_out;
};

} // namespace richtext
