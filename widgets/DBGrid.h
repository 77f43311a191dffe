#pragma once

#include "DataBinding.h"
#include "DatasetModel.h"

#include <QTableView>

class QSortFilterProxyModel;

namespace widgets {

class GridHeader;

// A read-only grid of its data source's rows: whole-row selection, the selected row and the dataset's
// current row kept as one (selecting a row moves the dataset; moving the dataset selects the row), optional
// sorting by a column (a lookup column by its shown text; clicking a header sorts too), rows as high as
// their multi-line text (measured as they come into view), and column widths either fitted to the grid's
// width (in proportion to the given widths) or fixed, scrolling sideways (and spread in the same proportions
// when the grid is wider than they are). Tab leaves the grid.
//
// Column titles are never cut at both ends: a fixed column is at least as wide as its title, and a fitted
// grid gives a column whose title does not fit the width that other columns have beyond their own titles;
// a title that still does not fit ends in "…" and shows whole in its tooltip.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_model->dataSource(); }
    // Hidden columns are part of the model but not shown.
    void setColumns(const QList<ModelColumn>& columns);

    // Sorts by the column showing this field; an empty name restores the dataset's order.
    void sortByField(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    void setFitColumns(bool fit);
    bool fitColumns() const { return m_fit; }

    DatasetModel* datasetModel() const { return m_model; }
    GridHeader* header() const { return m_header; }
    QSortFilterProxyModel* sortModel() const { return m_sort; }
    // The dataset row shown at this grid row, -1 when there is none.
    int datasetRow(int gridRow) const;
    // The grid row that shows this dataset row, -1 when there is none.
    int gridRow(int datasetRow) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyWidths();
    // Widths again when the titles changed (a data source bound, a font): a reset of the rows alone keeps
    // the widths the user dragged.
    void titlesChanged();
    void selectCurrent();
    void userSelected(const QModelIndex& current);
    void fitRows();
    void fitLineHeight();

    DatasetModel* m_model;
    QSortFilterProxyModel* m_sort;
    GridHeader* m_header;
    QStringList m_titles;
    // The grid's own following of the source: the dataset's current row selects the grid's row.
    DataBinding m_binding{this};
    bool m_fit = false;
    bool m_syncing = false;
    // Only the user's own clicks and keys move the dataset: a selection that moves because rows were
    // inserted or removed (a cancelled insert, say) must not post the row being edited.
    bool m_userInput = false;
    bool m_fitting = false;
    bool m_spreading = false;
};

} // namespace widgets
