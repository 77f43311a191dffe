#pragma once

#include <QAbstractScrollArea>
#include <QTextCursor>
#include <QSet>
#include <QTimer>
#include <functional>

class QTextTable;

namespace richtext {
class RtfPagedLayout;
}

// The document window's page-layout view: every sheet of a paged layout with its margins, header and footer,
// one under the other on a grey desk, both scroll bars, zoom. The body can be edited in place: click or
// the arrow keys place the caret, typing, deleting, undo and the clipboard work on the layout's body; after
// an edit the layout is paged again. Ctrl with the wheel zooms. A read-only view only shows the pages.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // The layout stays owned by the caller and must outlive the view or be replaced first; nullptr shows
    // an empty desk.
    void setPagedLayout(richtext::RtfPagedLayout* layout);
    richtext::RtfPagedLayout* pagedLayout() const { return m_layout; }

    // Device pixels per layout unit (1.0 = actual size at 96 dpi).
    qreal zoom() const { return m_zoom; }
    // A zoom of the user's choice: the view stops fitting the page.
    void setZoom(qreal zoom);
    // The sheet's width (or height) fills the view, and keeps filling it as the view is resized, until
    // another zoom is chosen. Set before a layout is given, the fit applies as soon as there is one.
    void fitWidth();
    void fitHeight();
    void zoomIn();
    void zoomOut();
    enum class Fit
    {
        None,
        Width,
        Height
    };
    Fit fit() const { return m_fit; }

    static constexpr qreal kMinZoom = 0.1;
    static constexpr qreal kMaxZoom = 5.0;
    static constexpr qreal kZoomStep = 1.25;
    // Grey desk around and between the sheets, in device pixels.
    static constexpr int kGap = 12;

    // Read-only: no key, input method, paste, cut or undo changes the body and no caret is drawn; the
    // arrows, Page Up/Down and Home/End scroll the view instead. The mouse still selects and Ctrl+C copies.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Scrolls so that the sheet of page `index` (clamped to the pages there are) starts at the top of the
    // view, as far as the scroll range allows (the last sheets may stop lower).
    void showPage(int index);
    // The page (0-based) whose sheet lies at viewport y; in the grey gap between two sheets the nearer one,
    // above the first sheet the first, below the last the last. -1 without pages.
    int pageAt(qreal viewportY) const;

    QTextCursor textCursor() const { return m_cursor; }
    // Scrolls only as far as the caret needs to come into view, as typing does.
    void setTextCursor(const QTextCursor& cursor);
    // Scrolls the caret's line to the middle of the view (as far as the scroll range allows) and across
    // into view: what a search found is read with the text around it.
    void centerCursor();

    // Pages the body again now if an edit left that pending. Edits are paged once the typing pauses; print
    // and export call this first.
    void flushLayout();

    // The sheet of page `index` in viewport coordinates.
    QRectF pageRect(int index) const;

    // Changes the paragraph format of the paragraphs the caret or the selection is in, as one step of the
    // undo history (`joinPrevious`: the same step as the previous change, as while a ruler marker is
    // dragged). Undo and Redo stop at such a step as they do at a text change.
    void changeParagraphs(const std::function<void(QTextBlockFormat&)>& change, bool joinPrevious = false);
    // Where the text area of the page holding the caret lies across the viewport: its left and right x.
    std::pair<qreal, qreal> caretTextArea() const;

    // The hyperlink under the mouse, drawn red with a red underline; its target ("https://…", or
    // "#bookmark" for one inside the document); empty when the mouse is on none.
    QString hoveredLink() const { return m_hoverTarget; }
    // What Ctrl+click on a link does: a web or mail address opens in the desktop's browser or mail program,
    // a bookmark moves the caret there. Other addresses (a file, a program) are not opened: false, and the
    // user is told.
    bool followLink(const QString& target);

signals:
    void zoomChanged(qreal zoom);
    // The view was drawn again: the caret, the scroll position or the zoom may have changed.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateScrollBars();
    // Body coordinates (layout units) of a viewport point, or of the caret; and back.
    int cursorPositionAt(const QPointF& viewportPoint) const;
    QRectF caretRect() const;
    QPointF bodyToViewport(const QPointF& body) const;
    void edited();
    void ensureCaretVisible();
    bool moveCursor(QKeyEvent* event);
    bool moveInTable(QKeyEvent* event);
    bool editText(QKeyEvent* event);
    bool scrollByKey(QKeyEvent* event);
    void copySelection() const;
    void undoText(bool undo);

    void repage();
    void applyZoom(qreal zoom);
    void applyFit();

    richtext::RtfPagedLayout* m_layout = nullptr;
    QTimer m_repage;
    QTextCursor m_cursor;
    qreal m_zoom = 1.0;
    Fit m_fit = Fit::None;
    bool m_readOnly = false;
    // the hyperlink under the mouse: its text as a selection, and its target
    QSet<int> m_formatSteps; // undo-stack sizes right after a paragraph-format change
    QTextCursor m_hoverLink;
    QString m_hoverTarget;

    void hoverAt(const QPointF& point);
    void formatStep(bool joinPrevious, const std::function<void()>& change);
    // A cursor selecting the one character at `position` of the body (none at its end).
    QTextCursor characterAt(int position) const;

    // A table column's right edge near a point of the viewport, which the mouse drags to resize the column.
    struct ColumnEdge
    {
        QTextTable* table = nullptr;
        int column = -1; // the column left of the edge
    };
    ColumnEdge columnEdgeAt(const QPointF& point) const;
    QPointF viewportToBody(const QPointF& point) const;
    // An embedded picture: the one a click selected (its position in the body, -1 for none), whose frame
    // and corner handle are drawn; dragged by the handle it is resized (its proportions kept), dragged by
    // itself it moves to where it is let go; Delete removes it like any selection.
    int imageAt(const QPointF& point) const;
    QRectF imageRect(int position) const;
    int m_image = -1;
    enum class ImageDrag
    {
        None,
        Move,
        Resize
    };
    ImageDrag m_imageDrag = ImageDrag::None;
    QPointF m_imageDragStart;
    QSizeF m_imageStartSize;
    bool m_imageDragged = false;
    ColumnEdge m_columnDrag;
    qreal m_columnDragX = 0;     // body x where the drag started
    QList<qreal> m_columnWidths; // the widths when it started
    bool m_columnDragged = false;
    QTextCursor linkAt(const QPointF& point, QString* target) const;
};
