#include "DBLookupComboBox.h"

#include "DataSource.h"
#include "DatasetModel.h"
#include "core/ErrorReport.h"
#include "db/Dataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QScreen>
#include <QTableView>
#include <algorithm>

namespace widgets {

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), m_list(new DatasetModel(this))
{
    auto* table = new QTableView(this);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setView(table);
    setModel(m_list);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // QComboBox picks a row of its own when the list is reset or filled; the edited row decides instead.
    connect(m_list, &QAbstractItemModel::modelReset, this, &DBLookupComboBox::showField);
    connect(m_list, &QAbstractItemModel::layoutChanged, this, &DBLookupComboBox::showField);
    connect(m_list, &QAbstractItemModel::rowsInserted, this, &DBLookupComboBox::showField);
    connect(m_list, &QAbstractItemModel::rowsRemoved, this, &DBLookupComboBox::showField);
    connect(m_list, &QAbstractItemModel::dataChanged, this, &DBLookupComboBox::showField);
    connect(&m_link, &FieldLink::changed, this, &DBLookupComboBox::showField);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::choose);
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::setDataReadOnly(bool readOnly)
{
    m_link.setReadOnly(readOnly);
}

void DBLookupComboBox::setListSource(DataSource* source, const QString& keyField, const QString& listField)
{
    m_keyField = keyField;
    m_listField = listField;
    m_list->setDataSource(source);
    applyListColumns();
}

void DBLookupComboBox::setListColumns(const QList<ModelColumn>& columns)
{
    m_columns = columns;
    applyListColumns();
}

void DBLookupComboBox::setUpperCase(bool upperCase)
{
    m_upperCase = upperCase;
    applyListColumns();
}

void DBLookupComboBox::applyListColumns()
{
    QList<ModelColumn> columns = m_columns;
    int shown = -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).field.compare(m_listField, Qt::CaseInsensitive) == 0)
            shown = i;
    if (shown < 0) {
        columns.append(ModelColumn{.field = m_listField, .hidden = !m_columns.isEmpty()});
        shown = static_cast<int>(columns.size()) - 1;
    }
    columns[shown].upperCase = m_upperCase;
    m_list->setColumns(columns);
    setModelColumn(shown);

    auto* table = static_cast<QTableView*>(view());
    table->horizontalHeader()->setVisible(m_columns.size() > 1);
    for (int i = 0; i < columns.size(); ++i)
        table->setColumnHidden(i, columns.at(i).hidden);
    showField();
}

void DBLookupComboBox::showPopup()
{
    if (!m_link.canModify())
        return;
    // A list that cannot be read again is reported; the drop-down still shows what was read before.
    if (m_popupHandler)
        core::runCommand(m_popupHandler);
    // The drop-down is as wide as its columns: a column with a width keeps it, or its title's width when that
    // is more; a column without one fits its content, up to a common cap that keeps the whole drop-down
    // within the screen (and within kMaxWidth): the longest texts are cut with "…", whole in the tooltip.
    constexpr int kMaxWidth = 1000;
    auto* table = static_cast<QTableView*>(view());
    QHeaderView* header = table->horizontalHeader();
    const QList<ModelColumn> columns = m_list->columns();
    const bool titled = m_columns.size() > 1;
    const auto title = [&](int i) { return titled ? qMax(header->sectionSizeHint(i), 0) : 0; };
    int fixed = 0;
    QList<int> fitted;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).hidden)
            continue;
        if (columns.at(i).width > 0) {
            table->setColumnWidth(i, qMax(columns.at(i).width, title(i)));
            fixed += table->columnWidth(i);
        } else {
            table->resizeColumnToContents(i);
            fitted.append(i);
        }
    }
    const int chrome = table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth();
    const QScreen* where = screen();
    const int screenWidth = where ? where->availableGeometry().width() : 1024;
    const int room = qMin(screenWidth - 16, kMaxWidth) - chrome - fixed;
    // the cap: the widest columns come down together until the fitted ones share the room
    std::sort(fitted.begin(), fitted.end(),
              [&](int a, int b) { return table->columnWidth(a) < table->columnWidth(b); });
    int left = room;
    for (qsizetype k = 0; k < fitted.size(); ++k) {
        const int i = fitted.at(k);
        const int share = left / int(fitted.size() - k);
        if (table->columnWidth(i) > share)
            table->setColumnWidth(i, qMax(share, title(i)));
        left -= table->columnWidth(i);
    }
    int width = fixed;
    for (int i : fitted)
        width += table->columnWidth(i);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    if (!titled)
        header->setStretchLastSection(true);
    table->setMinimumWidth(width + chrome);
    QComboBox::showPopup();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!m_link.canModify()) {
        QWidget::keyPressEvent(event); // Tab and the shortcuts still work; nothing is chosen
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event)
{
    // Scrolling the page over the box must not change the row's key.
    if (!hasFocus() || !m_link.canModify()) {
        QWidget::wheelEvent(event);
        return;
    }
    QComboBox::wheelEvent(event);
}

int DBLookupComboBox::listRowOf(const QVariant& key) const
{
    const db::Dataset* list = m_list->dataset();
    if (key.isNull() || !list || !list->isActive())
        return -1;
    const int keyIndex = list->fieldIndex(m_keyField);
    if (keyIndex < 0)
        return -1;
    const QString wanted = key.toString();
    for (int row = 0; row < list->recordCount(); ++row)
        if (list->value(row, keyIndex).toString() == wanted)
            return row;
    return -1;
}

void DBLookupComboBox::showField()
{
    if (m_showing)
        return;
    QScopedValueRollback guard(m_showing, true);
    const int row = listRowOf(m_link.value());
    if (currentIndex() != row)
        setCurrentIndex(row);
}

void DBLookupComboBox::choose(int row)
{
    const db::Dataset* list = m_list->dataset();
    const int keyIndex = list ? list->fieldIndex(m_keyField) : -1;
    if (row < 0 || keyIndex < 0 || row >= list->recordCount()) {
        showField();
        return;
    }
    const QVariant key = list->value(row, keyIndex);
    if (key == m_link.value())
        return;
    if (!m_link.modify(key))
        showField();
}

} // namespace widgets
