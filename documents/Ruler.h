#pragma once

#include <QTextOption>
#include <QWidget>
#include <vector>

class PageView;

// The horizontal ruler over a PageView: centimetres from the left edge of the text area of the page holding
// the caret, at the view's zoom and scroll; the indents of the paragraph at the caret (first line, left,
// right) and its tab stops as markers. Markers are dragged to move them; a click on the ruler sets a tab
// stop of the kind the selector at the ruler's left shows (a click on the selector changes it); a tab stop
// dragged off the ruler is removed. Every change applies to the paragraphs of the caret or the selection,
// is one step of the undo history, and is written when the document is saved.
class Ruler : public QWidget
{
    Q_OBJECT
public:
    explicit Ruler(PageView* view, QWidget* parent = nullptr);

    static constexpr int kHeight = 24;
    static constexpr int kSelectorWidth = 22;

    // The kind of tab stop a click sets.
    QTextOption::TabType tabKind() const { return m_kind; }
    void setTabKind(QTextOption::TabType kind);

    QSize sizeHint() const override { return {400, kHeight}; }

    // The ruler's x of a distance (layout units) from the text area's left edge, and back.
    qreal xOf(qreal units) const;
    qreal unitsAt(qreal x) const;

    // One mark of the scale: a tick, or the number of a centimetre, at a distance (layout units) from the
    // text area's left edge.
    struct Mark
    {
        qreal units = 0;
        int number = 0; // the centimetres from the text area's left edge, for a number
        bool isNumber = false;
        int height = 0; // a tick's length in pixels
    };
    // The scale over one sheet at `zoom` (pixels per layout unit): ticks every quarter, half or whole
    // centimetre, as far apart as they stay visible; the centimetres numbered every 1, 2, 5 or 10 so that
    // numbers `numberWidth` pixels wide take at most half the room between them, and no tick under a
    // number; nothing past the paper's edges, `paperLeft` and `paperRight` (from the text area's left edge:
    // paperLeft is the left margin, negative). A number that would reach past an edge is left out. In
    // order of their distances.
    static std::vector<Mark> scale(qreal zoom, qreal paperLeft, qreal paperRight, qreal numberWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Marker
    {
        None,
        FirstLine,
        Left,
        Right,
        Tab
    };
    struct Hit
    {
        Marker marker = Marker::None;
        int tab = -1;
    };
    Hit markerAt(const QPointF& point) const;
    void moveMarker(qreal units, bool first);
    qreal textWidth() const;

    PageView* m_view;
    QTextOption::TabType m_kind = QTextOption::LeftTab;
    Hit m_drag;
    bool m_dragMoved = false;
    bool m_offRuler = false;
};
