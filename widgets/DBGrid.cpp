#include "DBGrid.h"

#include "DataSource.h"
#include "core/Error.h"
#include "core/MessageBox.h"
#include "db/Dataset.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTimer>

namespace widgets {

namespace {

const int kDefaultWidth = 100;

// Multi-line columns wrap their text; the others keep one line, with line breaks shown as blanks.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(DatasetModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QList<ModelColumn> columns = m_model->columns();
        const bool multiLine = index.column() < columns.size() && columns.at(index.column()).multiLine;
        if (multiLine) {
            option->features |= QStyleOptionViewItem::WrapText;
        } else {
            option->features &= ~QStyleOptionViewItem::WrapText;
            option->text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            option->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
    }

private:
    DatasetModel* m_model;
};

} // namespace

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_sort(new QSortFilterProxyModel(this))
{
    m_sort->setSourceModel(m_model);
    m_sort->setSortRole(DatasetModel::SortRole);
    m_sort->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_sort->setSortLocaleAware(true);
    m_sort->setDynamicSortFilter(true);
    setModel(m_sort);
    setItemDelegate(new GridDelegate(m_model, this));

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    // Tab leaves the grid for the next control, so that a page can be walked on the keyboard; the arrows
    // move between rows.
    setTabKeyNavigation(false);
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);
    verticalHeader()->hide();
    fitLineHeight();
    horizontalHeader()->setHighlightSections(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { userSelected(current); });
    connect(m_sort, &QAbstractItemModel::modelReset, this, [this] {
        fitRows();
        selectCurrent();
    });
    connect(m_sort, &QAbstractItemModel::layoutChanged, this, [this] {
        fitRows();
        selectCurrent();
    });
    connect(m_sort, &QAbstractItemModel::rowsInserted, this, [this] { fitRows(); });
    connect(m_sort, &QAbstractItemModel::dataChanged, this, [this] { fitRows(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitRows(); });
    connect(m_sort, &QAbstractItemModel::rowsRemoved, this, [this] { selectCurrent(); });
}

void DBGrid::setDataSource(DataSource* source)
{
    QObject::disconnect(m_sourceConnection);
    const auto follow = [this](db::Dataset* dataset) {
        QObject::disconnect(m_currentConnection);
        if (dataset)
            m_currentConnection =
                connect(dataset, &db::Dataset::currentChanged, this, [this] { selectCurrent(); });
    };
    if (source)
        m_sourceConnection = connect(source, &DataSource::datasetChanged, this, follow);
    follow(source ? source->dataset() : nullptr);
    m_model->setDataSource(source);
    selectCurrent();
}

void DBGrid::setColumns(const QList<ModelColumn>& columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setColumnHidden(i, columns.at(i).hidden);
    applyWidths();
    fitRows();
}

void DBGrid::sortByField(const QString& field, Qt::SortOrder order)
{
    const int column = field.isEmpty() ? -1 : m_model->columnOf(field);
    sortByColumn(column, order);
    if (column < 0)
        m_sort->sort(-1);
}

void DBGrid::setFitColumns(bool fit)
{
    m_fit = fit;
    horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Fixed : QHeaderView::Interactive);
    setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyWidths();
}

void DBGrid::applyWidths()
{
    const QList<ModelColumn> columns = m_model->columns();
    int total = 0;
    for (const ModelColumn& c : columns)
        if (!c.hidden)
            total += c.width > 0 ? c.width : kDefaultWidth;
    if (total == 0)
        return;
    const int available = viewport()->width();
    int used = 0;
    int lastVisible = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).hidden)
            continue;
        const int given = columns.at(i).width > 0 ? columns.at(i).width : kDefaultWidth;
        const int width = m_fit ? given * available / total : given;
        setColumnWidth(i, width);
        used += width;
        lastVisible = i;
    }
    // Rounding leaves a few pixels; the last column takes them so the fitted grid ends at its edge.
    if (m_fit && lastVisible >= 0 && used < available)
        setColumnWidth(lastVisible, columnWidth(lastVisible) + available - used);
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_fit) {
        applyWidths();
        fitRows();
    }
}

void DBGrid::fitLineHeight()
{
    // The style's default row is taller than one line of text; rows of single-line grids keep this height.
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitLineHeight();
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    QScopedValueRollback guard(m_userInput, true);
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseMoveEvent(QMouseEvent* event)
{
    QScopedValueRollback guard(m_userInput, true);
    QTableView::mouseMoveEvent(event);
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    QScopedValueRollback guard(m_userInput, true);
    QTableView::keyPressEvent(event);
}

void DBGrid::fitRows()
{
    // Only multi-line columns make rows differ in height. Measuring wrapped text is the costly part of a
    // grid, so only the rows on screen are measured, again whenever others scroll into view.
    bool multiLine = false;
    const QList<ModelColumn> columns = m_model->columns();
    for (const ModelColumn& c : columns)
        multiLine = multiLine || (c.multiLine && !c.hidden);
    if (!multiLine || m_fitting)
        return;
    QScopedValueRollback guard(m_fitting, true);
    const int rows = m_sort->rowCount();
    int row = rowAt(0);
    if (row < 0)
        return;
    // Rows grown at the top push others out and shrunk ones pull new ones in, so the bottom is read anew.
    for (; row < rows && rowViewportPosition(row) < viewport()->height(); ++row)
        resizeRowToContents(row);
}

int DBGrid::datasetRow(int gridRow) const
{
    return m_sort->mapToSource(m_sort->index(gridRow, 0)).row();
}

int DBGrid::gridRow(int datasetRow) const
{
    if (datasetRow < 0 || datasetRow >= m_model->rowCount())
        return -1;
    return m_sort->mapFromSource(m_model->index(datasetRow, 0)).row();
}

void DBGrid::selectCurrent()
{
    const db::Dataset* dataset = m_model->dataset();
    const int row = dataset && dataset->isActive() ? gridRow(dataset->currentRow()) : -1;
    QScopedValueRollback guard(m_syncing, true);
    if (row < 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column + 1 < m_sort->columnCount() && isColumnHidden(column))
        ++column;
    const QModelIndex index = m_sort->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DBGrid::userSelected(const QModelIndex& current)
{
    if (m_syncing || !m_userInput || !current.isValid())
        return;
    db::Dataset* dataset = m_model->dataset();
    if (!dataset || !dataset->isActive())
        return;
    const int row = m_sort->mapToSource(current).row();
    if (row == dataset->currentRow())
        return;
    try {
        dataset->moveTo(row); // posts a pending edit of the row being left
    } catch (const core::Error& e) {
        core::MessageBox::showError(e.message());
        // The refused post keeps the dataset where it was; the selection follows once the view has
        // finished handling the click that moved it.
        QTimer::singleShot(0, this, [this] { selectCurrent(); });
    }
}

} // namespace widgets
