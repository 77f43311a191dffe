#include "RtfPagedLayout.h"

#include "RtfTextFormat.h"
#include "core/Error.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>
#include <functional>
#include <optional>

namespace richtext {

namespace {

using namespace RtfTextFormat;

enum class FieldKind
{
    Page,
    NumPages,
    SectionPages,
    Date,
};

struct PageField
{
    int position = 0;
    int length = 0;
    FieldKind kind = FieldKind::Page;
    QString instruction;
};

std::optional<FieldKind> fieldKind(const QString& instruction)
{
    const QString word = instruction.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUpper();
    if (word == QLatin1String("PAGE"))
        return FieldKind::Page;
    if (word == QLatin1String("NUMPAGES"))
        return FieldKind::NumPages;
    if (word == QLatin1String("SECTIONPAGES"))
        return FieldKind::SectionPages;
    if (word == QLatin1String("DATE"))
        return FieldKind::Date;
    return std::nullopt;
}

// The page and date fields of a document (the root frame and tables alike), from the end so that
// replacing one result leaves the positions of the others valid.
std::vector<PageField> pageFields(const QTextDocument& document)
{
    std::vector<PageField> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString instruction = fragment.charFormat().stringProperty(FieldInstruction);
            if (instruction.isEmpty())
                continue;
            const std::optional<FieldKind> kind = fieldKind(instruction);
            if (!kind)
                continue;
            const int id = fragment.charFormat().intProperty(FieldId);
            // one field's result may be several fragments (a format change inside it)
            if (!out.empty() && out.back().position + out.back().length == fragment.position() && id != 0 &&
                out.back().kind == *kind && out.back().instruction == instruction) {
                out.back().length += fragment.length();
                continue;
            }
            out.push_back({fragment.position(), fragment.length(), *kind, instruction});
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// A date picture as word processors write it after \@ ("dd/MM/yyyy", "d MMMM yyyy", "HH:mm") in Qt's
// date-time format: the same letters but for the year and day in capitals and the AM/PM marker.
QString qtDateFormat(const QString& picture)
{
    QString out;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('\'')) {
            // quoted text is copied with its quotes, which Qt reads the same way
            const qsizetype close = picture.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = close < 0 ? picture.size() : close + 1;
            out += picture.mid(i, stop - i);
            i = stop - 1;
        } else if (picture.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += picture[i].isUpper() ? QLatin1String("AP") : QLatin1String("ap");
            i += 4;
        } else if (c == QLatin1Char('Y')) {
            out += QLatin1Char('y');
        } else if (c == QLatin1Char('D')) {
            out += QLatin1Char('d');
        } else {
            out += c;
        }
    }
    return out;
}

QString dateResult(const QString& instruction, const QDateTime& now)
{
    static const QRegularExpression picture(QStringLiteral(R"re(\\@\s*(?:"([^"]*)"|(\S+)))re"));
    QString format = QStringLiteral("dd/MM/yyyy");
    if (const QRegularExpressionMatch m = picture.match(instruction); m.hasMatch()) {
        const QString given = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        if (!given.isEmpty())
            format = qtDateFormat(given);
    }
    return QLocale(QLocale::Italian, QLocale::Italy).toString(now, format);
}

// Replaces the results of `fields` (as pageFields() lists them) with what `result` says, keeping the
// format of each result's first character; results already right are left alone, so that a document whose
// fields did not change is not laid out again. True when something was replaced.
bool replaceResults(QTextDocument& document, const std::vector<PageField>& fields,
                    const std::function<QString(const PageField&)>& result, bool joinUndo)
{
    bool changed = false;
    QTextCursor cursor(&document);
    // The results are compared in the text as it was: the fields go from the end, so a replacement never
    // moves one still to come. A cursor placed outside an edit finds its line by walking the paragraph's
    // lines, which for thousands of fields in one paragraph costs the square of their number.
    const QString before = document.toRawText();
    for (const PageField& field : fields) {
        const QString text = result(field);
        if (QStringView(before).mid(field.position, field.length) == text)
            continue;
        if (!changed) {
            // the results follow the layout, not the user: they go with the user's last edit, so undoing it
            // restores the results that went with it instead of leaving a step of its own
            if (joinUndo)
                cursor.joinPreviousEditBlock();
            else
                cursor.beginEditBlock();
            changed = true;
        }
        cursor.setPosition(field.position);
        cursor.setPosition(field.position + field.length, QTextCursor::KeepAnchor);
        QTextCursor first(&document);
        first.setPosition(field.position + 1);
        cursor.insertText(text, first.charFormat());
    }
    if (changed)
        cursor.endEditBlock();
    return changed;
}

struct Rule
{
    qreal width = 0;
    QColor color;
    qreal space = 0;
    bool set = false;
};

Rule rule(const QTextBlockFormat& format, int widthProperty, int colorProperty, int spaceProperty)
{
    if (!format.hasProperty(widthProperty))
        return {};
    const QColor color = format.colorProperty(colorProperty);
    return {format.doubleProperty(widthProperty), color.isValid() ? color : QColor(Qt::black),
            format.doubleProperty(spaceProperty), true};
}

bool hasRules(const QTextBlockFormat& format)
{
    return format.hasProperty(BottomRuleWidth) || format.hasProperty(TopRuleWidth) ||
           format.hasProperty(LeftRuleWidth) || format.hasProperty(RightRuleWidth);
}

bool hasLeaders(const QTextBlockFormat& format)
{
    return !format.stringProperty(TabLeaders).trimmed().isEmpty();
}

} // namespace

struct RtfPagedLayout::Private
{
    RtfRendering r;
    int pages = 1;
    QRectF body; // see RtfRendering::bodyArea
    // What the pages show, from the last relayout(): for every page its section (index into sections()),
    // the number it shows; for every section its first page and its page count.
    std::vector<int> pageSection;
    std::vector<int> pageNumber;
    std::vector<int> sectionFirstPage;
    std::vector<int> sectionPages;
    // The page each header or footer's fields were last set for: they are rewritten for every page, which
    // lays out only these small documents again.
    QHash<const QTextDocument*, int> shownFor;
    // A rendering without sections is one section with header and footer on every page.
    std::vector<RtfSectionPages> single;
    // The blocks with paragraph rules or tab leaders, by the pages they lie on, so that painting a page looks
    // at its own only: looking at every block of the body for every page made printing grow with the square
    // of the length. Built by the first paint after the body, its layout or its pages changed (an editing
    // view paints between an edit and the relayout() that follows it).
    mutable std::vector<std::vector<QTextBlock>> decorated;
    mutable bool decoratedStale = true;
    QMetaObject::Connection contentsWatch;
    QMetaObject::Connection layoutWatch;

    ~Private()
    {
        QObject::disconnect(contentsWatch);
        QObject::disconnect(layoutWatch);
    }

    const std::vector<QTextBlock>& decoratedBlocks(int page) const
    {
        if (decoratedStale) {
            decorated.assign(size_t(pages), {});
            QAbstractTextDocumentLayout* layout = r.body->documentLayout();
            for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
                const QTextBlockFormat format = block.blockFormat();
                if (!hasRules(format) && !hasLeaders(format))
                    continue;
                const QRectF box = layout->blockBoundingRect(block);
                for (int p = pageOfY(box.top()); p <= pageOfY(box.bottom()); ++p)
                    decorated[size_t(p)].push_back(block);
            }
            decoratedStale = false;
        }
        return decorated[size_t(qBound(0, page, int(decorated.size()) - 1))];
    }

    const std::vector<RtfSectionPages>& sections() const { return r.sections.empty() ? single : r.sections; }

    QString fieldResult(const PageField& field, int page) const
    {
        page = qBound(0, page, pages - 1);
        switch (field.kind) {
        case FieldKind::Page:
            return QString::number(pageNumber[size_t(page)]);
        case FieldKind::NumPages:
            return QString::number(pages);
        case FieldKind::SectionPages:
            return QString::number(sectionPages[size_t(pageSection[size_t(page)])]);
        case FieldKind::Date:
            return dateResult(field.instruction, QDateTime::currentDateTime());
        }
        return {};
    }

    // Sets the fields of a header or footer for page `page` (0-based).
    void setSideFields(QTextDocument& document, int page)
    {
        const auto known = shownFor.constFind(&document);
        if (known != shownFor.constEnd() && *known == page)
            return;
        shownFor.insert(&document, page);
        replaceResults(
            document, pageFields(document), [&](const PageField& field) { return fieldResult(field, page); },
            false);
    }

    // Sets the fields of the body, each for the page its result lies on. True when a result changed.
    bool setBodyFields()
    {
        const std::vector<PageField> fields = pageFields(*r.body);
        if (fields.empty())
            return false;
        return replaceResults(
            *r.body, fields,
            [&](const PageField& field) {
                const QTextBlock block = r.body->findBlock(field.position);
                const QTextLayout* layout = block.layout();
                const QRectF box = r.body->documentLayout()->blockBoundingRect(block);
                qreal y = box.top();
                if (layout && layout->lineCount() > 0)
                    y += layout->lineForTextPosition(field.position - block.position()).y();
                return fieldResult(field, pageOfY(y));
            },
            true);
    }

    int pageOfY(qreal y) const
    {
        if (body.height() <= 0)
            return 0;
        return qBound(0, int(std::floor(y / body.height())), pages - 1);
    }

    // Which section every page belongs to (the one its top lies in), and the numbers the pages show.
    void numberPages()
    {
        const std::vector<RtfSectionPages>& all = sections();
        const qreal height = body.height();
        std::vector<qreal> starts{0};
        for (QTextBlock block = r.body->begin(); block.isValid() && starts.size() < all.size();
             block = block.next()) {
            if (!block.blockFormat().hasProperty(SectionDefinition))
                continue;
            // a section that starts with a table starts at the table's top, above its first cell's paragraph
            if (QTextTable* table = QTextCursor(block).currentTable())
                starts.push_back(r.body->documentLayout()->frameBoundingRect(table).top());
            else
                starts.push_back(r.body->documentLayout()->blockBoundingRect(block).top());
        }
        pageSection.assign(size_t(pages), 0);
        pageNumber.assign(size_t(pages), 1);
        sectionFirstPage.assign(all.size(), -1);
        sectionPages.assign(all.size(), 0);
        size_t section = 0;
        for (int page = 0; page < pages; ++page) {
            // a section that starts the page (after its page break) has its top exactly at the page's top
            while (section + 1 < starts.size() && starts[section + 1] <= page * height + 0.5)
                ++section;
            pageSection[size_t(page)] = int(section);
            ++sectionPages[section];
            const bool first = sectionFirstPage[section] < 0;
            if (first)
                sectionFirstPage[section] = page;
            const int restart = all[section].pageNumberStart;
            if (first && restart > 0)
                pageNumber[size_t(page)] = restart;
            else
                pageNumber[size_t(page)] = page == 0 ? 1 : pageNumber[size_t(page) - 1] + 1;
        }
        shownFor.clear();
        decoratedStale = true;
    }

    // The header (or footer) page `page` shows; null for none.
    QTextDocument* side(int page, bool header) const
    {
        const int section = pageSection[size_t(page)];
        const RtfSectionPages& pagesOf = sections()[size_t(section)];
        if (pagesOf.titlePage && sectionFirstPage[size_t(section)] == page)
            return header ? pagesOf.headerFirst : pagesOf.footerFirst;
        if (r.facingPages && pageNumber[size_t(page)] % 2 == 0)
            return header ? pagesOf.headerLeft : pagesOf.footerLeft;
        return header ? pagesOf.header : pagesOf.footer;
    }

    // The page on which a line of a block of the root frame or of a table lies: the page of its middle, as a
    // line of fixed height moved to a page's top starts a little above it.
    int pageOf(const QTextBlock& block, int line) const
    {
        const QRectF box = r.body->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        qreal y = box.top();
        if (layout && layout->lineCount() > line)
            y += layout->lineAt(line).y() + layout->lineAt(line).height() / 2;
        return int(std::floor(y / body.height()));
    }

    // Sets the formats `change` sets, in one edit that reaches the document's end. Qt lays out again only
    // the blocks an edit covers and merely moves those after it; while its layout is lazy (see laidOut()),
    // the blocks past the point it had reached have no lines yet, and moving them would leave them empty,
    // of no height, for good. Setting the last block's format again in the same edit makes the edit cover
    // them: they are laid out anew when they are reached.
    void editToTheEnd(const std::function<void(QTextCursor&)>& change)
    {
        QTextCursor cursor(r.body.get());
        cursor.beginEditBlock();
        change(cursor);
        const QTextBlock last = r.body->lastBlock();
        cursor.setPosition(last.position());
        cursor.setBlockFormat(last.blockFormat());
        cursor.endEditBlock();
    }

    void dropKeepBreaks()
    {
        std::vector<QTextBlock> marked;
        for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            if (format.boolProperty(KeepBreak) || format.hasProperty(KeepSpace))
                marked.push_back(block);
        }
        if (marked.empty())
            return;
        editToTheEnd([&](QTextCursor& cursor) {
            for (const QTextBlock& block : marked) {
                QTextBlockFormat format = block.blockFormat();
                if (format.boolProperty(KeepBreak)) {
                    format.clearProperty(KeepBreak);
                    format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
                }
                if (format.hasProperty(KeepSpace)) {
                    format.setTopMargin(format.topMargin() - format.doubleProperty(KeepSpace));
                    format.clearProperty(KeepSpace);
                }
                cursor.setPosition(block.position());
                cursor.setBlockFormat(format);
            }
        });
    }

    // Starts `block` on a new page with a break the writer does not write.
    void breakBefore(const QTextBlock& block)
    {
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        format.setProperty(KeepBreak, true);
        editToTheEnd([&](QTextCursor& cursor) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        });
    }

    // Whether something stands before `block` on its page: a block that starts a page is as far up as it
    // can go, and a break before it would only add an empty page.
    bool followsOnItsPage(const QTextBlock& block) const
    {
        const QTextBlock before = block.previous();
        return before.isValid() && pageOf(before, 0) == pageOf(block, 0) &&
               !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    }

    // The lines of `block`, laid out where they are now. The layout runs lazily during the moves: asking
    // for a block lays the document out up to it, and a move lays out again only from a little before it to
    // a little after the furthest block asked for, so a block's lines must be asked for through the layout
    // before they are read.
    const QTextLayout* laidOut(const QTextBlock& block) const
    {
        r.body->documentLayout()->blockBoundingRect(block);
        return block.layout();
    }

    // Whether relayout() has anything to move: a paragraph kept with the next, kept together or with
    // widow control, or a move of the last layout to take back.
    bool hasKeeps() const
    {
        for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            if (format.boolProperty(KeepWithNext) || format.boolProperty(KeepTogether) ||
                format.boolProperty(WidowControl) || format.boolProperty(KeepBreak) ||
                format.hasProperty(KeepSpace))
                return true;
        }
        return false;
    }

    // Makes every move, from the top down, in one walk: a move changes only what follows it, so every
    // decision is made on a layout that is already final above the block it is about, and the lazy layout
    // (see laidOut()) pays for the document about once, not once for every move. Where a paragraph both
    // starts a keep-with-next run and has its own lines kept, the run is settled first.
    void keepParagraphs()
    {
        int checkedRunEnd = -1; // position of the last block of the keep-with-next run checked last
        for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
            if (block.position() > checkedRunEnd && block.blockFormat().boolProperty(KeepWithNext) &&
                !QTextCursor(block).currentTable())
                checkedRunEnd = keepWithNext(block).position();
            keepLines(block);
        }
    }

    // The table that starts with `block` when it is to stay whole: every paragraph of its rows but the last
    // is kept with the next, as word processors mark a table that must not break across pages (a signature
    // block side by side). Null for anything else.
    QTextTable* keptTableAt(const QTextBlock& block) const
    {
        QTextTable* table = QTextCursor(block).currentTable();
        if (!table || table->rows() < 2 || table->firstCursorPosition().block() != block)
            return nullptr;
        const int lastRow = table->cellAt(table->rows() - 1, 0).firstCursorPosition().position();
        for (QTextBlock b = block; b.isValid() && b.position() < lastRow; b = b.next())
            if (!b.blockFormat().boolProperty(KeepWithNext))
                return nullptr;
        return table;
    }

    // Moves the run of keep-with-next paragraphs that starts at `block` onto the next page when it ends a
    // page apart from the paragraph it belongs to; a run that starts a page, so longer than a page, is left
    // as it is. A table kept whole (keptTableAt()) that the run leads to belongs to the run: the run moves
    // when the table would end on a later page than the run starts. Returns the run's last block (the
    // table's, then).
    QTextBlock keepWithNext(const QTextBlock& block)
    {
        QTextBlock last = block;
        while (last.next().isValid() && last.next().blockFormat().boolProperty(KeepWithNext) &&
               !QTextCursor(last.next()).currentTable())
            last = last.next();
        const QTextBlock next = last.next();
        if (!next.isValid())
            return last;
        if (QTextTable* table = keptTableAt(next)) {
            // The page of the table's foot: of the last line of every cell of its last row, as a taller cell
            // may reach further. Asked of the blocks, never of the frame, whose bounding rectangle lays the
            // whole document out (and after every move the whole rest again).
            int footPage = 0;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextBlock cellEnd =
                    table->cellAt(table->rows() - 1, column).lastCursorPosition().block();
                const QTextLayout* layout = laidOut(cellEnd);
                footPage = qMax(footPage, pageOf(cellEnd, layout ? qMax(0, layout->lineCount() - 1) : 0));
            }
            if (footPage > pageOf(block, 0) && followsOnItsPage(block))
                breakBefore(block);
            return table->lastCursorPosition().block();
        }
        const QTextLayout* layout = laidOut(last);
        const int lastLine = layout ? qMax(0, layout->lineCount() - 1) : 0;
        const int page = pageOf(last, lastLine);
        if (pageOf(next, 0) > page && pageOf(block, 0) == page && followsOnItsPage(block))
            breakBefore(block);
        return last;
    }

    // Keeps `block` on one page if it has KeepTogether and gives the page parts of it two lines at least
    // if it has WidowControl. The whole paragraph moves with a KeepBreak; when only its last lines must
    // move, its top margin grows (KeepSpace) until the line before the last crosses the page's foot, since
    // Qt can break a page only before a paragraph or where a line does not fit.
    void keepLines(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        const bool together = format.boolProperty(KeepTogether);
        const bool widows = format.boolProperty(WidowControl);
        if (!together && !widows)
            return;
        if (QTextCursor(block).currentFrame() != r.body->rootFrame())
            return;
        const QTextLayout* layout = laidOut(block);
        const int lines = layout ? layout->lineCount() : 0;
        if (lines < 2)
            return;
        const int first = pageOf(block, 0);
        const int last = pageOf(block, lines - 1);
        if (first == last)
            return;
        const qreal textHeight =
            layout->lineAt(lines - 1).y() + layout->lineAt(lines - 1).height() - layout->lineAt(0).y();
        if (together && textHeight <= body.height()) {
            if (followsOnItsPage(block))
                breakBefore(block);
            return;
        }
        if (!widows)
            return;
        int onFirst = 0;
        while (onFirst < lines && pageOf(block, onFirst) == first)
            ++onFirst;
        int lastStart = lines - 1;
        while (lastStart > 0 && pageOf(block, lastStart - 1) == last)
            --lastStart;
        const int onLast = lines - lastStart;
        if (onFirst >= 2 && onLast >= 2)
            return;
        if (onFirst < 2 || lines < 4 || last != first + 1) {
            // an orphan, or too few lines to leave two on each page: the paragraph goes over whole
            if (last == first + 1 && followsOnItsPage(block))
                breakBefore(block);
            return;
        }
        // a widow: the line before the last goes over with it. How far down a line must be to cross
        // depends on how Qt measures its height, so the margin grows until it has crossed.
        const qreal foot = (first + 1) * body.height();
        // Qt keeps the larger of a top margin and the bottom margin above it
        const QTextBlock before = block.previous();
        const qreal above = before.isValid() ? before.blockFormat().bottomMargin() : 0;
        qreal added = 0;
        for (int attempt = 0; attempt < 3 && pageOf(block, lastStart - 1) == first; ++attempt) {
            const QRectF now = r.body->documentLayout()->blockBoundingRect(block);
            const QTextLine moving = block.layout()->lineAt(lastStart - 1);
            const qreal need = foot - (now.top() + moving.y() + moving.height()) + 1;
            const qreal top = format.topMargin() + added;
            added = qMax(top, above) + qMax<qreal>(need, 1) - format.topMargin();
            QTextBlockFormat moved = format;
            moved.setTopMargin(format.topMargin() + added);
            moved.setProperty(KeepSpace, added);
            editToTheEnd([&](QTextCursor& cursor) {
                cursor.setPosition(block.position());
                cursor.setBlockFormat(moved);
            });
        }
    }

    // The rules around paragraphs: the box sides span from the top rule (or the text's top) to the
    // bottom rule (or the text's bottom).
    void paintRules(QPainter& painter, int page, const QRectF& visible) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        auto line = [&](const Rule& rule, QPointF from, QPointF to) {
            QPen pen(rule.color);
            pen.setWidthF(qMax<qreal>(rule.width, 0.5));
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(from, to);
        };
        for (const QTextBlock& block : decoratedBlocks(page)) {
            const QTextBlockFormat format = block.blockFormat();
            const Rule bottom = rule(format, BottomRuleWidth, BottomRuleColor, BottomRuleSpace);
            const Rule top = rule(format, TopRuleWidth, TopRuleColor, TopRuleSpace);
            const Rule left = rule(format, LeftRuleWidth, LeftRuleColor, LeftRuleSpace);
            const Rule right = rule(format, RightRuleWidth, RightRuleColor, RightRuleSpace);
            if (!bottom.set && !top.set && !left.set && !right.set)
                continue;
            const QRectF box = layout->blockBoundingRect(block);
            if (!box.intersects(visible))
                continue;
            const QTextLayout* text = block.layout();
            const qreal textTop = box.top() + (text && text->lineCount() > 0 ? text->lineAt(0).y() : 0);
            // the block's bounding rectangle is that of its lines, without the margins
            qreal textBottom = box.bottom();
            if (text && text->lineCount() > 0) {
                const QTextLine last = text->lineAt(text->lineCount() - 1);
                textBottom = box.top() + last.y() + last.height();
            }
            const qreal x0 = box.left() + format.leftMargin();
            const qreal x1 = r.body->pageSize().width() - format.rightMargin();
            const qreal yTop = top.set ? textTop - top.space - top.width / 2 : textTop;
            const qreal yBottom = bottom.set ? textBottom + bottom.space + bottom.width / 2 : textBottom;
            const qreal xLeft = left.set ? x0 - left.space - left.width / 2 : x0;
            const qreal xRight = right.set ? x1 + right.space + right.width / 2 : x1;
            if (bottom.set) {
                // the bottom rule alone keeps the flat ends it always had
                QPen pen(bottom.color);
                pen.setWidthF(qMax<qreal>(bottom.width, 0.5));
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(QPointF(left.set ? xLeft : x0, yBottom),
                                 QPointF(right.set ? xRight : x1, yBottom));
            }
            if (top.set)
                line(top, QPointF(xLeft, yTop), QPointF(xRight, yTop));
            if (left.set)
                line(left, QPointF(xLeft, yTop), QPointF(xLeft, yBottom));
            if (right.set)
                line(right, QPointF(xRight, yTop), QPointF(xRight, yBottom));
        }
    }

    // Leaders in the space of the tabs that end on a stop with one, in the tab's own font and colour.
    void paintTabLeaders(QPainter& painter, int page, const QRectF& visible) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        for (const QTextBlock& block : decoratedBlocks(page)) {
            const QTextBlockFormat format = block.blockFormat();
            const QString leaders = format.stringProperty(TabLeaders);
            if (leaders.trimmed().isEmpty())
                continue;
            const QRectF box = layout->blockBoundingRect(block);
            if (!box.intersects(visible))
                continue;
            const QTextLayout* text = block.layout();
            const QList<QTextOption::Tab> stops = format.tabPositions();
            const QString content = block.text();
            for (int i = content.indexOf(QLatin1Char('\t')); i >= 0;
                 i = content.indexOf(QLatin1Char('\t'), i + 1)) {
                const QTextLine line = text->lineForTextPosition(i);
                if (!line.isValid())
                    continue;
                const qreal from = line.cursorToX(i);
                const qreal to = line.cursorToX(i + 1);
                if (to - from < 1)
                    continue;
                // the stop the tab ends on; stops are measured from the paragraph's left margin
                int stop = -1;
                for (int k = 0; k < stops.size() && k < leaders.size(); ++k)
                    if (qAbs(stops[k].position + format.leftMargin() - to) < 0.75)
                        stop = k;
                if (stop < 0 || leaders[stop] == QLatin1Char(' '))
                    continue;
                QTextCursor at(block);
                at.setPosition(block.position() + i + 1);
                const QTextCharFormat charFormat = at.charFormat();
                const QFont font = charFormat.font();
                const QColor color = charFormat.foreground().style() != Qt::NoBrush
                                         ? charFormat.foreground().color()
                                         : QColor(Qt::black);
                const qreal baseline = box.top() + line.y() + line.ascent();
                const qreal left = box.left() + from;
                const qreal right = box.left() + to;
                paintLeader(painter, leaders[stop], font, color, left, right, baseline);
            }
        }
    }

    static void paintLeader(QPainter& painter, QChar leader, const QFont& font, const QColor& color,
                            qreal left, qreal right, qreal baseline)
    {
        const QFontMetricsF metrics(font, painter.device());
        if (leader == QLatin1Char('_') || leader == QLatin1Char('=')) {
            QPen pen(color);
            pen.setWidthF(leader == QLatin1Char('=') ? qMax<qreal>(1.5, metrics.lineWidth() * 2)
                                                     : qMax<qreal>(0.75, metrics.lineWidth()));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const qreal y = baseline + metrics.underlinePos();
            painter.drawLine(QPointF(left, y), QPointF(right, y));
            return;
        }
        // repeated characters on a grid of their own width, so that the leaders of a table of contents line
        // up from one line to the next; a gap is kept on either side
        const QString glyph(leader);
        const qreal step = metrics.horizontalAdvance(glyph);
        if (step <= 0)
            return;
        const qreal gap = step / 2;
        const qreal start = std::ceil((left + gap) / step) * step;
        const int count = int(std::floor((right - gap - start) / step));
        if (count <= 0)
            return;
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(start, baseline), glyph.repeated(count));
    }
};

RtfPagedLayout::RtfPagedLayout(RtfRendering rendering) : d(std::make_unique<Private>())
{
    d->r = std::move(rendering);
    if (!d->r.body)
        d->r.body = std::make_unique<QTextDocument>();
    if (!d->r.header)
        d->r.header = std::make_unique<QTextDocument>();
    if (!d->r.footer)
        d->r.footer = std::make_unique<QTextDocument>();
    d->single.push_back({false, 0, d->r.header.get(), d->r.footer.get(), d->r.header.get(), d->r.footer.get(),
                         d->r.header.get(), d->r.footer.get()});
    // the first layout's page breaks are no edit to undo (switching undo off clears only an empty history)
    const bool undo = d->r.body->isUndoRedoEnabled();
    d->r.body->setUndoRedoEnabled(false);
    relayout();
    d->r.body->setUndoRedoEnabled(undo);
    Private* p = d.get();
    d->contentsWatch =
        QObject::connect(d->r.body.get(), &QTextDocument::contentsChange, [p] { p->decoratedStale = true; });
    d->layoutWatch = QObject::connect(d->r.body->documentLayout(), &QAbstractTextDocumentLayout::update,
                                      [p] { p->decoratedStale = true; });
}

RtfPagedLayout::~RtfPagedLayout() = default;

QTextDocument* RtfPagedLayout::body() const
{
    return d->r.body.get();
}

QTextDocument* RtfPagedLayout::header() const
{
    return d->r.header.get();
}

QTextDocument* RtfPagedLayout::footer() const
{
    return d->r.footer.get();
}

const RtfPageSetup& RtfPagedLayout::pageSetup() const
{
    return d->r.page;
}

int RtfPagedLayout::pageCount() const
{
    return d->pages;
}

QSizeF RtfPagedLayout::pageSize() const
{
    return d->r.page.paperSize();
}

void RtfPagedLayout::relayout()
{
    d->body = d->r.bodyArea();
    // Setting the page size starts Qt's layout again from the top, lazily: it lays out only as far as it is
    // asked. The moves need exactly that (see laidOut()); a layout already complete would instead lay out
    // the whole rest of the document again after every move. A document with nothing to move keeps the
    // layout it has.
    if (d->r.body->pageSize() != d->body.size() || d->hasKeeps())
        d->r.body->setPageSize(d->body.size());
    d->dropKeepBreaks();
    // nothing here may ask for the page count or the document's size before the moves are made: that lays
    // out the whole document, and every move after it the whole rest again
    d->keepParagraphs();
    d->pages = qMax(1, d->r.body->pageCount());
    d->numberPages();
    // Page fields in the body (a cover that says how many pages follow, a line that says which page it is
    // on) show their values; results that change the layout again are settled by a second pass at most.
    for (int pass = 0; pass < 2 && d->setBodyFields(); ++pass) {
        d->pages = qMax(1, d->r.body->pageCount());
        d->numberPages();
    }
}

QRectF RtfPagedLayout::bodyArea() const
{
    return d->body;
}

int RtfPagedLayout::pageOfBody(qreal bodyY) const
{
    const qreal height = d->body.height();
    if (height <= 0)
        return 0;
    return qBound(0, int(std::floor(bodyY / height)), d->pages - 1);
}

QPointF RtfPagedLayout::bodyToPage(QPointF bodyPoint, int* page) const
{
    const int index = pageOfBody(bodyPoint.y());
    if (page)
        *page = index;
    return {bodyPoint.x() + d->body.left(), bodyPoint.y() - index * d->body.height() + d->body.top()};
}

QPointF RtfPagedLayout::pageToBody(int index, QPointF pagePoint) const
{
    return {pagePoint.x() - d->body.left(), pagePoint.y() - d->body.top() + index * d->body.height()};
}

void RtfPagedLayout::paintPage(QPainter& painter, int index, qreal scale,
                               const QAbstractTextDocumentLayout::PaintContext* editing) const
{
    const RtfPageSetup& page = d->r.page;
    const QRectF body = d->body;
    painter.save();
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), page.paperSize()), Qt::white);

    painter.save();
    painter.translate(body.left(), body.top() - index * body.height());
    const QRectF visible(0, index * body.height(), body.width(), body.height());
    painter.setClipRect(visible);
    QAbstractTextDocumentLayout::PaintContext context;
    if (editing)
        context = *editing;
    else
        context.palette.setColor(QPalette::Text, Qt::black);
    // Lines are skipped by the layout when outside this rectangle; kept a hair inside the page so that a line
    // of the page before or after, which may touch the page edge, is not drawn (clipped, but still in a
    // PDF's text) here too. No line of this page starts or ends that close to the edge without crossing it.
    context.clip = visible.adjusted(0, 1.5, 0, -1.5);
    d->r.body->documentLayout()->draw(&painter, context);
    d->paintRules(painter, index, visible);
    d->paintTabLeaders(painter, index, visible);
    painter.restore();

    auto side = [&](QTextDocument* document, bool top) {
        if (!document || document->isEmpty())
            return;
        d->setSideFields(*document, index);
        const qreal height = document->size().height();
        const qreal y = top ? RtfPageSetup::toUnits(page.headerY)
                            : page.paperSize().height() - RtfPageSetup::toUnits(page.footerY) - height;
        painter.save();
        painter.translate(body.left(), y);
        QAbstractTextDocumentLayout::PaintContext sideContext;
        sideContext.palette.setColor(QPalette::Text, Qt::black);
        // Only what lies on the paper is drawn: a header or footer taller than the page (a layout repeating a
        // field thousands of times) would otherwise shape and draw every line of it on every page painted.
        sideContext.clip = QRectF(0, 0, body.width(), height)
                               .intersected(QRectF(0, -y, body.width(), page.paperSize().height()));
        document->documentLayout()->draw(&painter, sideContext);
        painter.restore();
    };
    const int shown = qBound(0, index, d->pages - 1);
    side(d->side(shown, true), true);
    side(d->side(shown, false), false);
    painter.restore();
}

void RtfPagedLayout::print(QPagedPaintDevice& device, const QPageRanges& pages) const
{
    std::vector<int> printed;
    for (int i = 0; i < d->pages; ++i)
        if (pages.isEmpty() || pages.contains(i + 1))
            printed.push_back(i);
    if (printed.empty())
        throw core::Error(QStringLiteral("Nessuna delle pagine scelte (%1) è nel documento, che ne ha %2.")
                              .arg(pages.toString())
                              .arg(d->pages));
    const RtfPageSetup& page = d->r.page;
    const QPageSize size(QSizeF(page.paperWidth / 20.0, page.paperHeight / 20.0), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device))
        throw core::Error(QStringLiteral("Impossibile iniziare la stampa del documento."));
    const qreal scale = device.logicalDpiX() / 96.0;
    // A printer that refuses zero margins puts the origin at its printable area: pages still go where the
    // paper's corner is (a full-page printer reports its whole page as paint rectangle).
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    painter.translate(-paintRect.topLeft());
    for (const int i : printed) {
        if (i != printed.front() && !device.newPage())
            throw core::Error(QStringLiteral("Impossibile aggiungere la pagina %1 alla stampa.").arg(i + 1));
        paintPage(painter, i, scale);
    }
    if (!painter.end())
        throw core::Error(QStringLiteral("La stampa del documento non è riuscita."));
}

} // namespace richtext
