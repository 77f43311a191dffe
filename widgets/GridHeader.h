#pragma once

#include <QHeaderView>

class QStyleOptionHeader;

namespace widgets {

// The column titles of a grid. A title wider than its section is cut at its end with "…" (Qt 6.4's styles
// do not elide header labels: a centred title too wide for its section loses both ends); the whole title
// is the section's tooltip, which the model gives.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    // The title of the section as painted: the whole title when it fits the section's label area, else
    // its beginning followed by "…".
    QString shownTitle(int logicalIndex) const;
    // How wide the section must be to show its whole title, with room for the sort arrow wherever a click
    // can sort.
    int titleWidth(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    // The option of the section, its rectangle at the origin, `width` wide, with the whole title.
    void sectionOption(QStyleOptionHeader* option, int logicalIndex, int width) const;
    QString elided(const QStyleOptionHeader& option) const;
};

} // namespace widgets
