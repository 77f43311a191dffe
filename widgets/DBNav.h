#pragma once

#include "db/Dataset.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

// The record navigator shared by the data pages: first, previous, next, last, insert, delete, edit, post,
// cancel and refresh over the dataset it is bound to, one at a time. Its buttons follow the dataset's
// state and position; with no dataset (or a closed one) every button is disabled. Errors of an operation
// (a post refused, a delete forbidden by a rule) reach the standard error box.
// The navigator is one tab stop, so that rows can be added and removed without a mouse: while it has the
// focus, Left, Right, Home and End pick a button (shown with a frame) and Space or Enter presses it.
class DBNav : public QWidget
{
    Q_OBJECT
public:
    enum Button
    {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        ButtonCount
    };

    explicit DBNav(QWidget* parent = nullptr);

    // Binds the navigator; nullptr unbinds it.
    void setDataSource(db::Dataset* dataset);
    db::Dataset* dataSource() const { return m_dataset.data(); }

    QToolButton* button(Button which) const { return m_buttons[which]; }

    // What a button does; Delete asks for confirmation first.
    void click(Button which);

    // The button that Space or Enter presses while the navigator has the focus.
    Button focusedButton() const { return m_focused; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateButtons();
    void setFocusedButton(Button which);
    void showFocusFrame();

    QPointer<db::Dataset> m_dataset;
    QList<QMetaObject::Connection> m_watch;
    QToolButton* m_buttons[ButtonCount];
    Button m_focused = First;
};
