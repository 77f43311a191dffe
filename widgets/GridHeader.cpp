#include "GridHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace widgets {

namespace {

// Wide enough for any title; only the part of the section that is not label area is read from it.
const int kProbeWidth = 10000;

} // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setHighlightSections(false);
    setSectionsClickable(true);
}

void GridHeader::sectionOption(QStyleOptionHeader* option, int logicalIndex, int width) const
{
    initStyleOption(option);
    // The base class fills the whole title; ours would elide it.
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->rect = QRect(0, 0, width, sizeHint().height());
}

QString GridHeader::shownTitle(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count())
        return QString();
    QStyleOptionHeader option;
    sectionOption(&option, logicalIndex, sectionSize(logicalIndex));
    return elided(option);
}

int GridHeader::titleWidth(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count())
        return 0;
    QStyleOptionHeader option;
    sectionOption(&option, logicalIndex, kProbeWidth);
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    const int label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    // The width at which the elision of the painting keeps the whole title: it measures the text in
    // fractions of a pixel, one more than the rounded advance at times.
    int text = option.fontMetrics.horizontalAdvance(option.text);
    while (option.fontMetrics.elidedText(option.text, Qt::ElideRight, text) != option.text)
        ++text;
    return text + kProbeWidth - label;
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The painter places the option's rectangle only after this returns; the label area depends on the
    // section's width alone.
    QStyleOptionHeader sized = *option;
    sized.rect = QRect(0, 0, sectionSize(logicalIndex), sizeHint().height());
    option->text = elided(sized);
}

QString GridHeader::elided(const QStyleOptionHeader& option) const
{
    // The style's own label area: the section less its margins and, on the sorted column, the arrow.
    const int width = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    return option.fontMetrics.elidedText(option.text, Qt::ElideRight, qMax(0, width));
}

} // namespace widgets
