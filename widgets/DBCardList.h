#pragma once

#include "DataBinding.h"
#include "DataSource.h"
#include "db/Dataset.h"

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QSize>

class QKeyEvent;
class QResizeEvent;
class QLabel;
class QPlainTextEdit;

namespace widgets {

// A scrolling list of cards, one per row of the data source's dataset in its order: at the left of each
// card the row's number column (read-only, centred, bold, on white), beside it the row's text column in a
// borderless multi-line editor. Putting the cursor into a card makes its row the current one (posting the
// row left, as moving in a dataset does); typing writes the text into the row at once. Rows are added and
// removed only through the dataset (the list has no keys of its own for that); the cards follow. Tab from
// outside enters the list at the current row's card; within it Tab and Shift+Tab go card by card, and Tab
// on the last card leaves the list for what follows the first card in the window's tab chain.
//
// The cards' text is black or white, whichever reads better on the list's colour; a rule between the cards
// keeps them apart, and the current row's number is shown in the selection colours.
class DBCardList : public QScrollArea
{
    Q_OBJECT
public:
    explicit DBCardList(QWidget* parent = nullptr);
    ~DBCardList() override;

    void setDataSource(DataSource* source) { m_binding.setDataSource(source); }
    DataSource* dataSource() const { return m_binding.dataSource(); }
    void setNumberField(const QString& field);
    void setTextField(const QString& field);

    // The colour of the list and of the cards' text ground.
    void setListColor(const QColor& color);
    // Black or white, whichever reads better on `ground`: white on dark grounds, black on light ones, by
    // perceived lightness. (The WCAG contrast ratio is no guide here: it rates black on the dark green of
    // one page a little above white, and readers found that green hard to read.)
    static QColor legibleTextColor(const QColor& ground);
    QColor listColor() const { return m_color; }
    // The size of a card in a list at its least width; a wider list widens its cards by as much.
    void setCardSize(const QSize& size);
    QSize cardSize() const { return m_cardSize; }

    int cardCount() const { return static_cast<int>(m_cards.size()); }
    QString cardNumber(int row) const;
    // The card's editor, made on demand: only the cards scrolled into view are made, so that a list of a
    // thousand rows opens as fast as one of ten.
    QPlainTextEdit* cardEditor(int row) const;
    // Whether the card shows the current row's mark (false for a card not made yet).
    bool isCardMarked(int row) const;
    // How many cards have been made so far.
    int madeCards() const;

signals:
    // Cards were made or removed (their editors are new tab stops, or gone).
    void cardsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // All null until the card is made.
    struct Card
    {
        QWidget* frame = nullptr;
        QLabel* number = nullptr;
        QPlainTextEdit* editor = nullptr;
        QWidget* rule = nullptr; // along the card's bottom edge
        bool marked = false;
    };

    db::Dataset* dataset() const { return m_binding.dataset(); }
    int cardWidth() const;
    void rebuild();
    Card makeCard();
    Card& make(int row);
    void makeVisible();
    void placeFrom(int row);
    void paintCard(const Card& card) const;
    void markCard(Card& card, bool marked) const;
    void markCurrent();
    void insertCard(int row);
    void removeCard(int row);
    void showRow(int row);
    void currentMoved(int row);
    void userTyped(QPlainTextEdit* editor);
    void enterCard(QPlainTextEdit* editor);
    bool moveByTab(QWidget* editor, const QKeyEvent& key);
    int rowOf(const QObject* editor) const;
    bool editable() const;

    QString m_numberField = QStringLiteral("ORDINE");
    QString m_textField = QStringLiteral("MISURA");
    QColor m_color = Qt::white;
    QSize m_cardSize{540, 107};
    QWidget* m_content;
    QList<Card> m_cards;
    bool m_showing = false;
    // Whether the keyboard focus is on one of the cards; a card focused from outside is an entry.
    bool m_focusInside = false;
    // Declared last, so destroyed first: no handler of the rows runs on cards already gone.
    DataBinding m_binding{this};
};

} // namespace widgets
