#pragma once

#include "FieldLink.h"
#include "ModelColumn.h"

#include <QComboBox>
#include <functional>

namespace widgets {

class DatasetModel;

// A drop-down choice of a key: the edited column (`dataField` of `dataSource`) holds the `keyField` value of
// a row of the list (`listSource`); the box shows that row's `listField`, the drop-down shows `listColumns`
// with their headers and sizes itself to them. Choosing a row (mouse, arrow keys or typing its first
// letters) writes its key into the edited row. The popup handler runs each time before the list drops down
// (it typically reopens the list dataset); an error it raises is shown and the list drops down all the same.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    using PopupHandler = std::function<void()>;

    explicit DBLookupComboBox(QWidget* parent = nullptr);
    ~DBLookupComboBox() override;

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool readOnly);

    // The list: its data source, the key column and the column shown in the box. Without drop-down
    // columns the list shows the shown column alone.
    void setListSource(DataSource* source, const QString& keyField, const QString& listField);
    void setListColumns(const QList<ModelColumn>& columns);
    // The shown text (box and list) in upper case.
    void setUpperCase(bool upperCase);

    void setPopupHandler(PopupHandler handler) { m_popupHandler = std::move(handler); }

    // The key held by the edited row (invalid for NULL) and the text the box shows for it.
    QVariant keyValue() const { return m_link.value(); }
    QString shownText() const { return currentText(); }
    DatasetModel* listModel() const { return m_list; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyListColumns();
    void showField();
    void choose(int row);
    int listRowOf(const QVariant& key) const;

    FieldLink m_link;
    DatasetModel* m_list;
    QList<ModelColumn> m_columns;
    QString m_keyField;
    QString m_listField;
    bool m_upperCase = false;
    PopupHandler m_popupHandler;
    bool m_showing = false;
};

} // namespace widgets
