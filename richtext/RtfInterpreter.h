#pragma once

#include "RtfContent.h"
#include "RtfHeader.h"
#include "RtfSink.h"

#include <QHash>
#include <deque>
#include <optional>
#include <vector>

namespace richtext {

struct RtfNode;
class RtfWalker;

// The model's reading of a body: bookmarks and fields with the nodes the editing operations start from
// and, on request, the paragraphs and tables as text. A sink of RtfWalker, which decides what the words
// mean; nested tables are flattened into the text of their outer cell.
class RtfInterpreter : private RtfSink
{
public:
    enum class Collect
    {
        Marks,     // bookmarks and fields only
        Everything // also paragraphs and tables
    };

    explicit RtfInterpreter(const RtfNode* root);
    ~RtfInterpreter() override;

    // With `stopAt`, reading stops once the first bookmark of that name has its paragraph's end: what the
    // operations at a bookmark need, at half the cost on average.
    RtfContent run(Collect what, QStringView stopAt = {});

private:
    struct FieldCapture;

    bool wantsText() const override { return m_collect == Collect::Everything; }
    bool stopped() const override { return m_stopped; }
    void text(QStringView text, bool unicode) override;
    void content() override { ++m_content; }
    void paragraphEnd(RtfWord mark, const RtfNode* node) override;
    void rowEnd(const RtfNode* node, int depth) override;
    void pageBreak(const RtfNode*) override { ++m_content; }
    void fieldStart(const RtfNode* group, const QString& instruction) override;
    void fieldResult(bool entering) override;
    void fieldEnd(const RtfNode* group) override;
    void bookmark(const RtfNode* group, const QString& name, bool start) override;

    void paragraphMark(RtfWord kind, const RtfNode* node);
    void endRow();
    void closeTable();
    RtfCharFormat charFormat() const;

    const RtfNode* m_root;
    RtfHeader m_header;
    RtfWalker* m_walker = nullptr;
    Collect m_collect = Collect::Everything;
    QString m_stopAt;
    bool m_stopped = false;
    quint64 m_content = 0; // counts everything that is not formatting: text, marks, objects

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
