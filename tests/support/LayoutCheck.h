#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

// What a user would see as a layout that does not fit, in a shown window: text cut off, a widget
// outside the area of its parent (below a group box's caption and inside its frame), two siblings on top
// of each other. Returns one line per problem, naming the widgets; empty when the window fits.
class LayoutCheck
{
public:
    static QStringList problems(const QWidget* top)
    {
        QStringList found;
        visit(top, found);
        return found;
    }

private:
    static QString nameOf(const QWidget* w)
    {
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            text = g->title();
        return QStringLiteral("%1 \"%2\"%3")
            .arg(QLatin1String(w->metaObject()->className()),
                 w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName(),
                 text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text.left(40)));
    }

    // The room the widget's own text needs, at the width it was given.
    static void checkText(const QWidget* w, QStringList& found)
    {
        const QSize size = w->size();
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->text().isEmpty())
                return;
            if (l->wordWrap()) {
                const int needed = l->heightForWidth(size.width());
                if (size.height() < needed)
                    found << QStringLiteral("%1: %2 pixels high, its wrapped text needs %3")
                                 .arg(nameOf(w))
                                 .arg(size.height())
                                 .arg(needed);
                return;
            }
            const QSize needed = l->minimumSizeHint();
            if (size.width() < needed.width() || size.height() < needed.height())
                found << QStringLiteral("%1: %2x%3, its text needs %4x%5")
                             .arg(nameOf(w))
                             .arg(size.width())
                             .arg(size.height())
                             .arg(needed.width())
                             .arg(needed.height());
            return;
        }
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                return;
            const QFontMetrics metrics(b->font());
            const int text = metrics.horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
            // A check box's text follows its indicator; a push button keeps a margin each side.
            const int indicator = qobject_cast<const QCheckBox*>(b) ? 20 : 8;
            if (size.width() < text + indicator || size.height() < metrics.height())
                found << QStringLiteral("%1: %2x%3, its text needs %4x%5")
                             .arg(nameOf(w))
                             .arg(size.width())
                             .arg(size.height())
                             .arg(text + indicator)
                             .arg(metrics.height());
            return;
        }
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            const int needed = e->minimumSizeHint().height();
            if (size.height() < needed)
                found << QStringLiteral("%1: %2 pixels high, its text needs %3")
                             .arg(nameOf(w))
                             .arg(size.height())
                             .arg(needed);
        }
    }

    static void visit(const QWidget* parent, QStringList& found)
    {
        QList<const QWidget*> children;
        for (const QObject* o : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(o);
            if (w && !w->isWindow() && w->isVisible())
                children << w;
        }
        // A group box's contents rectangle lies below its caption and inside its frame.
        const QRect area = parent->contentsRect();
        for (qsizetype i = 0; i < children.size(); ++i) {
            const QWidget* w = children.at(i);
            if (!area.contains(w->geometry()))
                found << QStringLiteral("%1 at (%2,%3 %4x%5) leaves the area of %6 (%7,%8 %9x%10)")
                             .arg(nameOf(w))
                             .arg(w->x())
                             .arg(w->y())
                             .arg(w->width())
                             .arg(w->height())
                             .arg(nameOf(parent))
                             .arg(area.x())
                             .arg(area.y())
                             .arg(area.width())
                             .arg(area.height());
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                if (w->geometry().intersects(children.at(j)->geometry()))
                    found << QStringLiteral("%1 overlaps %2").arg(nameOf(w), nameOf(children.at(j)));
            }
            checkText(w, found);
            if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) {
                if (scroll->widget())
                    visit(scroll->widget(), found);
            } else if (isContainer(w)) {
                visit(w, found);
            }
        }
    }

    // The parts of a control (a spin box's editor, a scroll area's bars) are the control's own business.
    static bool isContainer(const QWidget* w)
    {
        return !w->inherits("QAbstractSpinBox") && !w->inherits("QComboBox") &&
               !w->inherits("QAbstractScrollArea") && !w->inherits("QLineEdit") &&
               !w->inherits("QAbstractButton") && !w->inherits("QLabel");
    }
};
