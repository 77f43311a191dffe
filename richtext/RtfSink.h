#pragma once

#include "RtfWord.h"

#include <QString>
#include <QStringView>

namespace richtext {

struct RtfNode;
class RtfWalker;

// What RtfWalker reports while it reads a body, in reading order. Every call can read the formatting in
// effect through the walker (RtfWalker::character(), paragraph(), row(), section()). The defaults do
// nothing, so a sink overrides only what it needs.
class RtfSink
{
public:
    virtual ~RtfSink() = default;

    // Whether text outside field results must be decoded; a sink that only needs the marks says no and
    // is told content() for each run instead, which is much cheaper.
    virtual bool wantsText() const { return true; }
    // Checked after every report: the walk stops once this says so.
    virtual bool stopped() const { return false; }

    // Visible text in the current character formatting. `unicode`: given by its code (\u), which is that
    // character in any font; otherwise the letters of a symbol font stand for its symbols. A line break
    // (\line) comes as U+2028, a tab as "\t".
    virtual void text(QStringView text, bool unicode)
    {
        Q_UNUSED(text);
        Q_UNUSED(unicode);
    }
    // Something that is not formatting was passed that the sink did not ask to see (hidden text, a
    // picture inside an object, text when wantsText() is false, a zero-width mark).
    virtual void content() {}
    // The end of a paragraph: `mark` is par, sect, cell or nestcell (the paragraph state is the one in
    // effect at the mark); `node` is null when the body ends without one.
    virtual void paragraphEnd(RtfWord mark, const RtfNode* node)
    {
        Q_UNUSED(mark);
        Q_UNUSED(node);
    }
    // \row or \nestrow: RtfWalker::row(depth) is the row's definition; depth 1 for the outer table.
    virtual void rowEnd(const RtfNode* node, int depth)
    {
        Q_UNUSED(node);
        Q_UNUSED(depth);
    }
    virtual void pageBreak(const RtfNode* node) { Q_UNUSED(node); }
    // \sect; the paragraph it ends was reported first. The words of the new section follow.
    virtual void sectionBreak(const RtfNode* node) { Q_UNUSED(node); }
    // Every control word of the body after the walker applied it (for sinks that keep words as written).
    virtual void controlWord(const RtfNode* node) { Q_UNUSED(node); }

    // A field: its group and instruction text; the result's text follows between fieldResult(true) and
    // fieldResult(false); fieldEnd() closes it. Fields nest.
    virtual void fieldStart(const RtfNode* group, const QString& instruction)
    {
        Q_UNUSED(group);
        Q_UNUSED(instruction);
    }
    virtual void fieldResult(bool entering) { Q_UNUSED(entering); }
    virtual void fieldEnd(const RtfNode* group) { Q_UNUSED(group); }

    virtual void bookmark(const RtfNode* group, const QString& name, bool start)
    {
        Q_UNUSED(group);
        Q_UNUSED(name);
        Q_UNUSED(start);
    }
    // \chpgn: the number of the page the text is printed on (in headers and footers).
    virtual void pageNumber(const RtfNode* node)
    {
        Q_UNUSED(node);
        content();
    }
    // A {\pict} group in the text (also inside \shppict and an object's result).
    virtual void picture(const RtfNode* group)
    {
        content();
        Q_UNUSED(group);
    }
    // A header or footer destination of the body's sections (\header, \footerf...), not walked.
    virtual void headerFooter(const RtfNode* group, RtfWord kind)
    {
        Q_UNUSED(group);
        Q_UNUSED(kind);
    }
};

} // namespace richtext
