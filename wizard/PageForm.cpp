#include "PageForm.h"

#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Whether the widget takes height that a taller window gives: a memo, a list of rows.
bool growsTall(const QWidget* widget)
{
    return (widget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) &&
           widget->maximumHeight() == QWIDGETSIZE_MAX;
}

// The share of the extra height: the designed height, so that a taller window keeps the design's
// proportions between memos and lists.
int tallStretch(const QWidget* widget)
{
    return qMax(1, widget->minimumHeight() / 8);
}

// A full-width editor keeps the designed width as its least and follows the window beyond it.
void spanColumn(QWidget* editor)
{
    editor->setMinimumWidth(PageForm::kFullWidth);
    QSizePolicy policy = editor->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    editor->setSizePolicy(policy);
}

} // namespace

PageForm::PageForm(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 4, 0, 0);
    m_layout->setSpacing(2);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
}

QWidget* PageForm::firstControl() const
{
    const QList<QWidget*> chain = tabChain();
    return chain.isEmpty() ? nullptr : chain.constFirst();
}

QLabel* PageForm::label(const QString& text, bool bold, QWidget* buddy)
{
    auto* l = new QLabel(text, this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(bold);
    l->setFont(font);
    QPalette colours = l->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(colours);
    l->setBuddy(buddy);
    return l;
}

void PageForm::join(QWidget* editor)
{
    if (!m_chain.isEmpty())
        QWidget::setTabOrder(m_chain.constLast(), editor);
    m_chain << editor;
}

QLabel* PageForm::addSection(const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QStringLiteral("Section"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(true);
    l->setFont(font);
    QPalette colours = l->palette();
    colours.setColor(QPalette::WindowText, QColor(255, 96, 0));
    l->setPalette(colours);
    m_layout->addSpacing(8);
    m_layout->addWidget(l);
    return l;
}

QLabel* PageForm::addField(const QString& text, bool bold, QWidget* editor, int width)
{
    QLabel* l = label(text, bold, editor);
    editor->setParent(this);
    m_layout->addWidget(l);
    if (width > 0) {
        editor->setFixedWidth(width);
        m_layout->addWidget(editor, 0, Qt::AlignLeft);
    } else {
        spanColumn(editor);
        place(editor);
    }
    join(editor);
    return l;
}

void PageForm::place(QWidget* widget)
{
    m_wide.append({widget, widget->minimumWidth()});
    // At the left of its line, as wide as the window lets it be: an aligned widget would keep its size
    // hint, an unaligned one narrower than the line would be centred.
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(widget, 1);
    line->addStretch(0);
    const bool tall = growsTall(widget);
    m_layout->addLayout(line, tall ? tallStretch(widget) : 0);
    m_grows = m_grows || tall;
}

void PageForm::setGrowth(const QSize& extra)
{
    const QSize room = extra.expandedTo(QSize(0, 0));
    for (const Wide& wide : std::as_const(m_wide))
        if (wide.widget)
            wide.widget->setMaximumWidth(wide.designed + room.width());
    // The form's least height is its designed height: what it gets beyond that is the window's growth,
    // which its stretch factors give to the memos and lists alone.
    setMaximumHeight(m_grows ? minimumSizeHint().height() + room.height() : QWIDGETSIZE_MAX);
}

QList<QLabel*> PageForm::addRow(const QList<Column>& columns)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QList<QLabel*> labels;
    // A row that spans the column follows the window in its widest field (a name, a place, never a
    // postcode); a row of short fields keeps its widths.
    int span = row->spacing() * static_cast<int>(columns.size() - 1);
    const Column* widest = nullptr;
    for (const Column& c : columns) {
        span += c.width;
        if (!widest || c.width > widest->width)
            widest = &c;
    }
    if (span < kFullWidth * 9 / 10)
        widest = nullptr;
    for (const Column& c : columns) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        QLabel* l = label(c.text, c.bold, c.editor);
        c.editor->setParent(this);
        if (&c == widest) {
            c.editor->setMinimumWidth(c.width);
            c.editor->setSizePolicy(QSizePolicy::Expanding, c.editor->sizePolicy().verticalPolicy());
            m_wide.append({c.editor, c.width});
        } else {
            c.editor->setFixedWidth(c.width);
        }
        cell->addWidget(l);
        cell->addWidget(c.editor);
        row->addLayout(cell, &c == widest ? 1 : 0);
        join(c.editor);
        labels << l;
    }
    row->addStretch(widest ? 0 : 1);
    m_layout->addLayout(row);
    return labels;
}

void PageForm::addWidget(QWidget* widget, bool tabStop)
{
    widget->setParent(this);
    if (widget->maximumWidth() == QWIDGETSIZE_MAX)
        place(widget);
    else
        m_layout->addWidget(widget, 0, Qt::AlignLeft);
    if (tabStop)
        join(widget);
}

void PageForm::addSpacing(int pixels)
{
    m_layout->addSpacing(pixels);
}

widgets::DBTextEdit* PageForm::textEdit(widgets::DataSource* source, const char* field, const char* name)
{
    auto* edit = new widgets::DBTextEdit(source, QLatin1String(field));
    edit->setObjectName(QLatin1String(name));
    return edit;
}

widgets::DBMemo* PageForm::memo(widgets::DataSource* source, const char* field, const char* name, int height)
{
    auto* edit = new widgets::DBMemo(source, QLatin1String(field));
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(height);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}

widgets::DBGrid* PageForm::grid(widgets::DataSource* source, const char* name,
                                const QList<widgets::ModelColumn>& columns, int height)
{
    auto* g = new widgets::DBGrid;
    g->setObjectName(QLatin1String(name));
    g->setColumns(columns);
    g->setDataSource(source);
    g->setMinimumSize(kFullWidth, height);
    g->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return g;
}
