#pragma once

#include <QTextEdit>

// The template editor's text: merge fields stay whole. The caret never stops inside a field, a deletion or
// a replacement that touches a field takes the whole field, and text typed next to a field does not join
// it. Fields are shaded and bookmark markers drawn as small flags with their names, neither in the
// document itself.
class FieldTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit FieldTextEdit(QWidget* parent = nullptr);

    // Call after setDocument(): registers the bookmark marker drawing and shades the fields.
    void documentReplaced();

    // The field around `position` as [start, end), or an empty pair when the character at `position` is not
    // part of a field.
    QPair<int, int> fieldAt(int position) const;
    // `cursor` with both ends moved out of any field they fall inside.
    QTextCursor wholeFields(QTextCursor cursor) const;

    // Cuts a text of fixed width (FixedPixelWidth) into pages of `height` (0: one endless page). The
    // editor itself sets an endless page whenever it lays the text out again (a scroll bar appearing, a
    // new width): the pages are set again each time.
    void setPageHeight(qreal height);

protected:
    // A text of fixed width stands in the middle of a wider editor, on the window's colour.
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void snapCaret();
    void detachTyping();
    void shadeFields();

    void keepPages();

    bool m_snapping = false;
    qreal m_pageHeight = 0;
};
