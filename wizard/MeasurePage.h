#pragma once

#include "PageForm.h"

#include <QColor>

class QLabel;

namespace widgets {
class DBCardList;
}

// One of the five measure pages: the measures of one kind as numbered cards, edited in place and added or
// removed with the record navigator, with an optional note under the list.
class MeasurePage : public PageForm
{
    Q_OBJECT
public:
    // An empty note leaves the space under the list empty; the note wraps within its size, growing in
    // height when its font needs more.
    MeasurePage(widgets::DataSource* misure, const QColor& listColor, const QString& note,
                const QSize& noteSize = QSize(), QWidget* parent = nullptr);

    // The first card: the list itself moves Tab from card to card.
    QList<QWidget*> tabChain() const override;

    // The five pages share one dataset: only the page shown follows it, so that opening it makes one
    // page's cards, not five.
    void setActive(bool active);

    widgets::DBCardList* Cards;
    QLabel* Note = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The note's height: the designed one, or what its text needs in the font it has by now. The font is
    // known only once the page sits in the window, so this runs when the page is shown and when its font
    // changes.
    void fitNote();

    widgets::DataSource* m_source;
    int m_noteHeight = 0;
};
