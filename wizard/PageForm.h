#pragma once

#include <QPointer>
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
// editors and a list of the page's rows, laid out in one column of 569 pixels. Every designed size is the
// least and the initial one: what the window grows beyond its own designed size (setGrowth) widens the
// full-width editors, the widest field of a full row, the memos and the lists, and its extra height goes to
// the memos and lists in proportion to their designed heights. A label is bold exactly when its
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
    // Whether the page has a memo or a list that takes the extra height of a taller window; one that has
    // none stays at the top with the room left below it.
    bool grows() const { return m_grows; }
    // How much the window is larger than designed; none at the start.
    void setGrowth(const QSize& extra);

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
    // A widget with no label (a list of rows), joining the tab chain. One with a fixed width stays at the
    // left; one with none spans the column.
    void addWidget(QWidget* widget, bool tabStop = true);
    void addSpacing(int pixels);

    QVBoxLayout* column() const { return m_layout; }

private:
    QLabel* label(const QString& text, bool bold, QWidget* buddy);
    void join(QWidget* editor);
    // Adds a widget that spans the column, with its share of the extra height when it takes any.
    void place(QWidget* widget);

    QVBoxLayout* m_layout;
    QList<QWidget*> m_chain;
    // The widgets that widen with the window, with their designed widths.
    struct Wide
    {
        QPointer<QWidget> widget;
        int designed;
    };
    QList<Wide> m_wide;
    bool m_grows = false;
};
