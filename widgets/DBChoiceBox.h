#pragma once

#include "FieldLink.h"

#include <QComboBox>

namespace widgets {

// A choice among fixed values of a text column: each item shows its label and stores its code. The first
// item is "nessuna scelta" and stores NULL; a stored code that is none of the items is shown as it is
// (as an item of its own), never replaced unasked. Choosing (mouse, arrow keys, first letters) writes at
// once.
class DBChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    struct Choice
    {
        QString code;
        QString label;
    };

    explicit DBChoiceBox(QWidget* parent = nullptr);
    DBChoiceBox(DataSource* source, const QString& field, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }
    // A read-only box shows the stored choice, disabled.
    void setDataReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }
    // `none` is the label of the empty choice.
    void setChoices(const QList<Choice>& choices, const QString& none);
    // The code stored in the current row; empty for NULL.
    QString code() const { return m_link.value().toString(); }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void showField();

    FieldLink m_link;
    QList<Choice> m_choices;
    QString m_none;
    bool m_showing = false;
};

} // namespace widgets
