/*
 * Draws the ruler over a PageView and turns mouse gestures on it into changes of the caret
 * paragraph's indents and tab stops. Every position is kept in layout units from the left edge of
 * the text area; xOf and unitsAt convert to and from the ruler's pixels using the view's viewport
 * position and zoom. Painting reads the caret block's format on each repaint, so it follows the
 * view through its viewChanged signal. A press picks a marker (markerAt) or adds a tab stop, moves
 * then go through moveMarker into PageView::changeParagraphs, and the release ends the drag,
 * removing a tab stop dragged off.
 */
#include "Ruler.h"

#include "PageView.h"

#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextFormat.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// About 37.8 units per centimetre (567 twips / 15).
constexpr qreal kUnitsPerCm = 1440.0 / 2.54 / 15.0; // layout units are twips / 15
// About 9.45 units, the step every dragged or clicked position is rounded to.
constexpr qreal kSnap = kUnitsPerCm / 4;              // markers move by quarters of a centimetre

qreal snapped(qreal units)
{
    return std::round(units / kSnap) * kSnap;
}

// A paragraph's tab stops with their leaders (RtfTextFormat::TabLeaders), kept in step when stops are
// added, moved or removed, and written back in the order of their positions.
struct TabStop
{
    QTextOption::Tab tab;
    QChar leader;
};

// Pairs each tab position with the leader character at the same index of the TabLeaders string; a
// stop past the end of that string gets a space.
std::vector<TabStop> tabStops(const QTextBlockFormat& format)
{
    const QString leaders = format.stringProperty(richtext::RtfTextFormat::TabLeaders);
    std::vector<TabStop> out;
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    for (qsizetype i = 0; i < tabs.size(); ++i)
        out.push_back({tabs[i], i < leaders.size() ? leaders[i] : QLatin1Char(' ')});
    return out;
}

// Sorts by position, stably so stops at equal positions keep their order, then writes positions
// and leaders back at matching indexes. If every leader is blank the property is cleared, so
// paragraphs without leaders carry no TabLeaders at all.
void setTabStops(QTextBlockFormat& format, std::vector<TabStop> stops)
{
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.tab.position < b.tab.position; });
    QList<QTextOption::Tab> tabs;
    QString leaders;
    for (const TabStop& s : stops) {
        tabs.append(s.tab);
        leaders += s.leader;
    }
    format.setTabPositions(tabs);
    if (leaders.trimmed().isEmpty())
        format.clearProperty(richtext::RtfTextFormat::TabLeaders);
    else
        format.setProperty(richtext::RtfTextFormat::TabLeaders, leaders);
}

// The little mark of a tab stop of `kind` with its foot at (x, bottom).
void drawTab(QPainter& p, QTextOption::TabType kind, qreal x, qreal bottom)
{
    // save/restore keeps the caller's pen, which the scale and selector painting rely on.
    p.save();
    p.setPen(QPen(Qt::black, 2));
    const qreal top = bottom - 6;
    switch (kind) {
    case QTextOption::LeftTab:
        // A left stop's foot points right, a right stop's foot points left, a centre stop's spans
        // both sides; the delimiter stop adds a dot to the centre shape.
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        p.drawLine(QPointF(x, bottom), QPointF(x + 5, bottom));
        break;
    case QTextOption::RightTab:
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        p.drawLine(QPointF(x - 5, bottom), QPointF(x, bottom));
        break;
    case QTextOption::CenterTab:
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        p.drawLine(QPointF(x - 4, bottom), QPointF(x + 4, bottom));
        break;
    case QTextOption::DelimiterTab:
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        p.drawLine(QPointF(x - 4, bottom), QPointF(x + 4, bottom));
        p.drawPoint(QPointF(x + 3, top + 2));
        break;
    }
    p.restore();
}

} // namespace

Ruler::Ruler(PageView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("WPRuler1"));
    setFixedHeight(kHeight);
    // Tracking lets mouseMoveEvent switch the cursor over markers with no button held.
    setMouseTracking(true);
    // Any change of the view (scroll, zoom, caret) repaints the ruler, since painting reads the
    // layout and caret format afresh.
    connect(view, &PageView::viewChanged, this, qOverload<>(&QWidget::update));
    setToolTip(QStringLiteral("Trascinare i triangoli per i rientri del paragrafo e i segni per le tabulazioni; "
                              "un clic sul righello aggiunge una tabulazione del tipo mostrato a sinistra, un "
                              "clic su quel riquadro ne cambia il tipo, una tabulazione trascinata fuori dal "
                              "righello si toglie."));
}

void Ruler::setTabKind(QTextOption::TabType kind)
{
    m_kind = kind;
    update();
}

qreal Ruler::xOf(qreal units) const
{
    // The text area's left edge is known in viewport coordinates; going through global coordinates
    // maps it into the ruler, which is a different widget.
    const qreal left = m_view->caretTextArea().first;
    const QPointF origin = mapFromGlobal(m_view->viewport()->mapToGlobal(QPointF(left, 0)));
    return origin.x() + units * m_view->zoom();
}

qreal Ruler::unitsAt(qreal x) const
{
    // Inverse of xOf: with zoom 2 and the text edge at x = 30, x = 70 gives 20 units.
    return (x - xOf(0)) / m_view->zoom();
}

qreal Ruler::textWidth() const
{
    const richtext::RtfPagedLayout* layout = m_view->pagedLayout();
    // Zero with no layout, which also makes every tab click fall outside (0, width).
    return layout ? layout->bodyArea().width() : 0;
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const richtext::RtfPagedLayout* layout = m_view->pagedLayout();
    if (layout) {
        const qreal zoom = m_view->zoom();
        const qreal left = xOf(0), right = xOf(textWidth());
        const QRectF band(left, 3, right - left, kHeight - 6);
        // The grey band covers the whole sheet: its left grows by bodyArea().left() × zoom past
        // the text edge and its right by the right margin × zoom; the white band then covers only
        // the text area.
        p.fillRect(band.adjusted(-xOf(0) + xOf(-layout->bodyArea().left()), 0,
                                 (layout->pageSize().width() - layout->bodyArea().right()) * zoom, 0),
                   QColor(200, 200, 200));
        p.fillRect(band, Qt::white);
        // the scale, over the sheet only
        QFont small = font();
        small.setPixelSize(9);
        p.setFont(small);
        p.setPen(QColor(80, 80, 80));
        // Room for a two-digit number plus 4 pixels, the width scale() uses to space numbers.
        const qreal numberWidth = QFontMetricsF(small).horizontalAdvance(QStringLiteral("88")) + 4;
        for (const Mark& mark : scale(zoom, -layout->bodyArea().left(),
                                      layout->pageSize().width() - layout->bodyArea().left(), numberWidth)) {
            const qreal x = xOf(mark.units);
            // Marks under the tab-kind selector or past the ruler's right end are skipped.
            if (x < kSelectorWidth || x > width())
                continue;
            if (mark.isNumber)
                p.drawText(QRectF(x - numberWidth / 2, 4, numberWidth, kHeight - 10), Qt::AlignCenter,
                           QString::number(std::abs(mark.number)));
            else
                p.drawLine(QPointF(x, kHeight / 2.0 - mark.height / 2.0),
                           QPointF(x, kHeight / 2.0 + mark.height / 2.0));
        }
        // the paragraph at the caret: its indents and tab stops
        const QTextBlockFormat format = m_view->textCursor().blockFormat();
        const qreal leftIndent = format.leftMargin();
        const qreal firstLine = leftIndent + format.textIndent();
        const qreal rightIndent = textWidth() - format.rightMargin();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(230, 230, 230));
        // The first-line marker points down from the top edge; the left and right indent markers
        // point up from the bottom edge, matching the strips markerAt tests.
        auto triangle = [&](qreal x, bool down) {
            QPainterPath path;
            if (down) {
                path.moveTo(x - 5, 0);
                path.lineTo(x + 5, 0);
                path.lineTo(x, 6);
            } else {
                path.moveTo(x - 5, kHeight - 1);
                path.lineTo(x + 5, kHeight - 1);
                path.lineTo(x, kHeight - 7);
            }
            path.closeSubpath();
            p.drawPath(path);
        };
        triangle(xOf(firstLine), true);
        triangle(xOf(leftIndent), false);
        triangle(xOf(rightIndent), false);
        for (const TabStop& s : tabStops(format))
            drawTab(p, s.tab.type, xOf(s.tab.position), kHeight - 4);
    }
    // the selector of the kind of tab stop a click sets
    const QRectF selector(1, 1, kSelectorWidth - 3, kHeight - 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(selector, palette().button());
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    p.drawRect(selector);
    // The icon is shifted away from the side its foot extends to: right for a right stop, left for
    // the others.
    drawTab(p, m_kind, selector.center().x() - (m_kind == QTextOption::RightTab ? -3 : 3), selector.bottom() - 6);
}

std::vector<Ruler::Mark> Ruler::scale(qreal zoom, qreal paperLeft, qreal paperRight, qreal numberWidth)
{
    std::vector<Mark> marks;
    const qreal cm = kUnitsPerCm * zoom; // pixels
    // A zero or negative zoom, or an empty or inverted sheet, gives no marks.
    if (cm <= 0 || paperRight <= paperLeft)
        return marks;
    constexpr qreal kMinTickGap = 4;  // pixels between two ticks
    // A number takes at most half the room to the next one: the rest keeps it legible among the ticks.
    int numberStep = 10;
    // Smallest step whose gap is at least twice a number's width: at zoom 1 a centimetre is 37.8
    // px, so with numberWidth 14 (needing 28) every centimetre is numbered; if no step fits, every
    // tenth.
    for (int step : {1, 2, 5, 10})
        if (step * cm >= 2 * numberWidth) {
            numberStep = step;
            break;
        }
    // ticks per centimetre: 4 (quarters), 2 or 1
    int parts = 1;
    // At zoom 1, 37.8 / 4 = 9.45 px ≥ 4, so quarters; quarters need a centimetre of at least 16
    // px, halves one of at least 8 px.
    for (int n : {4, 2})
        if (cm / n >= kMinTickGap) {
            parts = n;
            break;
        }
    const qreal halfNumber = numberWidth / 2 / zoom; // units
    // Indexes count ticks of 1/parts cm; the 1e-9 keeps a tick that falls exactly on a paper edge
    // from being lost to rounding.
    const int first = int(std::ceil(paperLeft / kUnitsPerCm * parts - 1e-9));
    const int last = int(std::floor(paperRight / kUnitsPerCm * parts + 1e-9));
    for (int i = first; i <= last; ++i) {
        const qreal units = i * kUnitsPerCm / parts;
        Mark mark;
        mark.units = units;
        // A whole centimetre is either a number or, at 0 (the text edge), an unlabelled 6 px tick,
        // as also when the step skips it or the number would overhang an edge.
        if (i % parts == 0) {
            const int number = i / parts;
            if (number != 0 && number % numberStep == 0 && units - halfNumber >= paperLeft &&
                units + halfNumber <= paperRight) {
                mark.isNumber = true;
                mark.number = number;
            } else {
                mark.height = 6;
            }
        } else {
            // With quarters, even indexes are half centimetres (4 px) and odd ones quarters (2
            // px); with halves, every off tick is 2 px.
            mark.height = (parts == 4 && i % 2 == 0) ? 4 : 2;
        }
        marks.push_back(mark);
    }
    // No tick under a number.
    const qreal clear = halfNumber + 1 / zoom;
    std::vector<qreal> numbers;
    for (const Mark& mark : marks)
        if (mark.isNumber)
            numbers.push_back(mark.units);
    std::vector<Mark> out;
    out.reserve(marks.size());
    for (const Mark& mark : marks)
        if (mark.isNumber || std::none_of(numbers.begin(), numbers.end(),
                                          [&](qreal n) { return std::abs(n - mark.units) < clear; }))
            out.push_back(mark);
    return out;
}

Ruler::Hit Ruler::markerAt(const QPointF& point) const
{
    const QTextBlockFormat format = m_view->textCursor().blockFormat();
    // Markers are hit within 5 pixels either side.
    const auto near = [&](qreal units) { return std::abs(point.x() - xOf(units)) <= 5; };
    const std::vector<TabStop> tabs = tabStops(format);
    // Tab stops are tested first in the bottom 9-pixel strip, so a stop over the left or right
    // indent marker is the one picked; the index is the stop's place in tabStops order.
    if (point.y() >= kHeight - 9)
        for (size_t i = 0; i < tabs.size(); ++i)
            if (near(tabs[i].tab.position))
                return {Marker::Tab, int(i)};
    if (point.y() <= 8 && near(format.leftMargin() + format.textIndent()))
        return {Marker::FirstLine, -1};
    if (point.y() >= kHeight - 9 && near(format.leftMargin()))
        return {Marker::Left, -1};
    if (point.y() >= kHeight - 9 && near(textWidth() - format.rightMargin()))
        return {Marker::Right, -1};
    return {};
}

void Ruler::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts anything, and only with a layout and an editable view.
    if (event->button() != Qt::LeftButton || !m_view->pagedLayout() || m_view->isReadOnly())
        return QWidget::mousePressEvent(event);
    const QPointF point = event->position();
    if (point.x() < kSelectorWidth) {
        // Each click on the selector moves to the next kind in this order, wrapping from delimiter
        // back to left.
        static const QTextOption::TabType order[] = {QTextOption::LeftTab, QTextOption::CenterTab,
                                                     QTextOption::RightTab, QTextOption::DelimiterTab};
        const auto it = std::find(std::begin(order), std::end(order), m_kind);
        setTabKind(order[(it - std::begin(order) + 1) % 4]);
        return;
    }
    // A hit starts a drag with no change yet; the first move makes the first change.
    m_drag = markerAt(point);
    m_dragMoved = false;
    m_offRuler = false;
    if (m_drag.marker != Marker::None)
        return;
    // a click on the ruler's band sets a tab stop there
    const qreal at = snapped(unitsAt(point.x()));
    // Stops must fall strictly inside the text width, so a click at or left of the text edge adds
    // nothing.
    if (at <= 0 || at >= textWidth())
        return;
    const QTextOption::TabType kind = m_kind;
    m_view->changeParagraphs([&](QTextBlockFormat& f) {
        std::vector<TabStop> stops = tabStops(f);
        // A stop within one unit of the click is replaced rather than duplicated.
        stops.erase(std::remove_if(stops.begin(), stops.end(),
                                   [&](const TabStop& s) { return std::abs(s.tab.position - at) < 1; }),
                    stops.end());
        // A delimiter stop aligns on a comma.
        QTextOption::Tab tab(at, kind, kind == QTextOption::DelimiterTab ? QChar(u',') : QChar());
        stops.push_back({tab, QLatin1Char(' ')});
        setTabStops(f, stops);
    });
    // the new stop can be dragged on at once
    const std::vector<TabStop> stops = tabStops(m_view->textCursor().blockFormat());
    for (size_t i = 0; i < stops.size(); ++i)
        if (std::abs(stops[i].tab.position - at) < 1)
            m_drag = {Marker::Tab, int(i)};
    // Marking the drag as moved makes later moves pass true to changeParagraphs, since this click
    // already made a change.
    m_dragMoved = true;
    update();
}

void Ruler::moveMarker(qreal units, bool first)
{
    // A copy of the drag is what the lambda reads, as m_drag can change while the paragraphs are
    // updated.
    const Hit drag = m_drag;
    const qreal width = textWidth();
    m_view->changeParagraphs(
        [&](QTextBlockFormat& f) {
            switch (drag.marker) {
            case Marker::FirstLine:
                // The first line's absolute position is clamped between the text edge and a
                // quarter centimetre before the right indent, then stored relative to the left
                // margin.
                f.setTextIndent(std::clamp(units, 0.0, width - f.rightMargin() - kSnap) - f.leftMargin());
                break;
            case Marker::Left: {
                // the first line stays where it is
                const qreal firstLine = f.leftMargin() + f.textIndent();
                const qreal left = std::clamp(units, 0.0, width - f.rightMargin() - kSnap);
                f.setLeftMargin(left);
                // With left 50 and indent −20 the first line sits at 30; moving left to 80 sets
                // the indent to −50, keeping it at 30.
                f.setTextIndent(firstLine - left);
                break;
            }
            case Marker::Right:
                // The right margin is the distance from the text's right edge, kept so the text
                // stays at least a quarter centimetre wider than the left margin.
                f.setRightMargin(std::clamp(width - units, 0.0, width - f.leftMargin() - kSnap));
                break;
            case Marker::Tab: {
                std::vector<TabStop> stops = tabStops(f);
                // An index beyond this paragraph's stops leaves it unchanged, which can happen
                // when several paragraphs with different stops are changed.
                if (drag.tab < 0 || size_t(drag.tab) >= stops.size())
                    break;
                if (m_offRuler)
                    stops.erase(stops.begin() + drag.tab);
                else
                    stops[size_t(drag.tab)].tab.position = std::clamp(units, kSnap, width - kSnap);
                setTabStops(f, stops);
                break;
            }
            case Marker::None:
                break;
            }
        },
        !first);
}

void Ruler::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.marker == Marker::None || !(event->buttons() & Qt::LeftButton)) {
        // Hovering with no drag only sets the cursor: a horizontal-resize arrow over a marker.
        setCursor(markerAt(event->position()).marker == Marker::None ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    // a tab stop dragged off the ruler is taken away when the button is let go
    m_offRuler = m_drag.marker == Marker::Tab && (event->position().y() < -12 || event->position().y() > kHeight + 12);
    if (m_offRuler) {
        update();
        return;
    }
    const qreal units = snapped(unitsAt(event->position().x()));
    // The first move of a drag passes true as first, every later one false.
    moveMarker(units, !m_dragMoved);
    m_dragMoved = true;
    // the tab keeps its index only while the stops stay in order
    if (m_drag.marker == Marker::Tab) {
        const std::vector<TabStop> stops = tabStops(m_view->textCursor().blockFormat());
        for (size_t i = 0; i < stops.size(); ++i)
            if (std::abs(stops[i].tab.position - std::clamp(units, kSnap, textWidth() - kSnap)) < 0.5)
                m_drag.tab = int(i);
    }
    update();
}

void Ruler::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag.marker == Marker::Tab && m_offRuler)
        moveMarker(0, !m_dragMoved);
    m_drag = {};
    m_offRuler = false;
    QWidget::mouseReleaseEvent(event);
    update();
}
