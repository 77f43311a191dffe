#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace widgets {
class DataSource;
class DBGrid;
class DBMemo;
class DBTextEdit;
struct ModelColumn;
} // namespace widgets

// The body of one data page, mounted under the page's introduction: section captions, labels over their
// editors and a list of the page's rows, laid out in one 569-pixel column. A label is bold exactly when its
// column must be filled before the row can be posted; the page passes that explicitly, so that the look
// and the data layer's rules can be checked against each other.
class PageForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFullWidth = 569;

    explicit PageForm(QWidget* parent = nullptr);

    // The page's editors and list in the order the Tab key visits them.
    virtual QList<QWidget*> tabChain() const { return m_chain; }
    // What gets the keyboard focus when the page is shown.
    QWidget* firstControl() const;

signals:
    // The editors came or went (a measure card added, say): the window threads them again.
    void tabChainChanged();

protected:
    // Editors of one column, named for tests and the tab chain.
    static widgets::DBTextEdit* textEdit(widgets::DataSource* source, const char* field, const char* name);
    // A memo with a vertical scroll bar.
    static widgets::DBMemo* memo(widgets::DataSource* source, const char* field, const char* name,
                                 int height);
    // A read-only list of the page's rows, full width.
    static widgets::DBGrid* grid(widgets::DataSource* source, const char* name,
                                 const QList<widgets::ModelColumn>& columns, int height);

    QLabel* addSection(const QString& text);
    // A label over its editor, the whole width; the editor joins the tab chain. width 0: full width.
    QLabel* addField(const QString& text, bool bold, QWidget* editor, int width = 0);
    // Editors side by side: each column a label over its editor, left to right in tab order.
    struct Column
    {
        QString text;
        bool bold;
        QWidget* editor;
        int width;
    };
    QList<QLabel*> addRow(const QList<Column>& columns);
    // A widget with no label (a list of rows), joining the tab chain.
    void addWidget(QWidget* widget, bool tabStop = true);
    void addSpacing(int pixels);

    QVBoxLayout* column() const { return m_layout; }

private:
    QLabel* label(const QString& text, bool bold, QWidget* buddy);
    void join(QWidget* editor);

    QVBoxLayout* m_layout;
    QList<QWidget*> m_chain;
};
