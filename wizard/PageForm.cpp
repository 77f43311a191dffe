#include "PageForm.h"

#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    editor->setFixedWidth(width > 0 ? width : kFullWidth);
    m_layout->addWidget(l);
    m_layout->addWidget(editor, 0, Qt::AlignLeft);
    join(editor);
    return l;
}

QList<QLabel*> PageForm::addRow(const QList<Column>& columns)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QList<QLabel*> labels;
    for (const Column& c : columns) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        QLabel* l = label(c.text, c.bold, c.editor);
        c.editor->setParent(this);
        c.editor->setFixedWidth(c.width);
        cell->addWidget(l);
        cell->addWidget(c.editor);
        row->addLayout(cell);
        join(c.editor);
        labels << l;
    }
    row->addStretch(1);
    m_layout->addLayout(row);
    return labels;
}

void PageForm::addWidget(QWidget* widget, bool tabStop)
{
    widget->setParent(this);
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
    edit->setFixedHeight(height);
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
    g->setFixedSize(kFullWidth, height);
    return g;
}
