#include "DBGrid.h"

#include "DataSource.h"
#include "GridHeader.h"
#include "core/ErrorReport.h"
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
    : QTableView(parent), m_model(new DatasetModel(this)), m_sort(new QSortFilterProxyModel(this)),
      m_header(new GridHeader(this))
{
    setHorizontalHeader(m_header);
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
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { userSelected(current); });
    connect(m_sort, &QAbstractItemModel::headerDataChanged, this, &DBGrid::titlesChanged);
    connect(m_sort, &QAbstractItemModel::modelReset, this, [this] {
        titlesChanged();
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
    m_binding.watch(&db::Dataset::currentChanged, [this] { selectCurrent(); });
}

void DBGrid::setDataSource(DataSource* source)
{
    m_binding.setDataSource(source);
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
    m_titles.clear();
    for (int i = 0; i < columns.size(); ++i)
        m_titles << m_model->headerData(i, Qt::Horizontal).toString();
    QList<int> shown, widths, needs;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).hidden)
            continue;
        shown << i;
        widths << (columns.at(i).width > 0 ? columns.at(i).width : kDefaultWidth);
        needs << m_header->titleWidth(i);
    }
    if (shown.isEmpty())
        return;
    const int available = viewport()->width();
    if (!m_fit) {
        // The grid scrolls sideways: a column can always be as wide as its title. A grid wider than its
        // columns shares the room out as a fitted one does, rather than leave it empty at the right.
        int total = 0;
        for (int k = 0; k < shown.size(); ++k) {
            widths[k] = qMax(widths.at(k), needs.at(k));
            total += widths.at(k);
        }
        if (total >= available) {
            for (int k = 0; k < shown.size(); ++k)
                setColumnWidth(shown.at(k), widths.at(k));
            return;
        }
    }
    int total = 0;
    for (const int w : std::as_const(widths))
        total += w;
    for (int& w : widths)
        w = w * available / total;
    // A column too narrow for its title takes width from the others, each giving in proportion to what
    // it has beyond its own title, so that no title is cut while another column has room to spare.
    int deficit = 0, slack = 0;
    for (int k = 0; k < shown.size(); ++k) {
        deficit += qMax(0, needs.at(k) - widths.at(k));
        slack += qMax(0, widths.at(k) - needs.at(k));
    }
    const int moved = qMin(deficit, slack);
    if (moved > 0) {
        for (int k = 0; k < shown.size(); ++k) {
            const int w = widths.at(k), need = needs.at(k);
            if (w < need)
                widths[k] = moved == deficit ? need : w + (need - w) * moved / deficit;
            else
                widths[k] = moved == slack ? need : w - (w - need) * moved / slack;
        }
    }
    // Rounding leaves a few pixels: the column with the most room beyond its title settles them, so that
    // the fitted grid ends at its edge without cutting a title.
    int used = 0, roomiest = 0;
    for (int k = 0; k < shown.size(); ++k) {
        used += widths.at(k);
        if (widths.at(k) - needs.at(k) > widths.at(roomiest) - needs.at(roomiest))
            roomiest = k;
    }
    widths[roomiest] += available - used;
    for (int k = 0; k < shown.size(); ++k)
        setColumnWidth(shown.at(k), widths.at(k));
}

void DBGrid::titlesChanged()
{
    QStringList titles;
    for (int i = 0; i < m_model->columnCount(); ++i)
        titles << m_model->headerData(i, Qt::Horizontal).toString();
    if (titles != m_titles)
        applyWidths();
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The columns have followed the viewport already (viewportEvent()); the rows follow the columns.
    fitRows();
}

bool DBGrid::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    // Every change of the viewport's width, the grid's own or a vertical scroll bar coming or going: the
    // columns follow (a fitted grid fits again, a grid wider than its columns spreads them), or the spread
    // ones would end under the bar with a sideways scroll bar for a few pixels.
    if (event->type() == QEvent::Resize && !m_fitting && !m_spreading) {
        QScopedValueRollback guard(m_spreading, true);
        applyWidths();
    }
    return handled;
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
    if (event->type() == QEvent::FontChange) {
        fitLineHeight();
        applyWidths(); // the titles' widths changed with the font
    }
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
    // Moving posts a pending edit of the row being left. A refused post keeps the dataset where it was;
    // the selection follows once the view has finished handling the click that moved it.
    if (!core::runCommand([&] { dataset->moveTo(row); }))
        QTimer::singleShot(0, this, [this] { selectCurrent(); });
}

} // namespace widgets
