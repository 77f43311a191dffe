#include "WidgetFixture.h"
#include "widgets/DBCardList.h"
#include "widgets/DataSource.h"

#include "db/Query.h"
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

using widgets::DataSource;
using widgets::DBCardList;

namespace {

// The measure page of one kind, shown, with the dataset opened as the page opens it.
struct MeasurePage
{
    explicit MeasurePage(WidgetFixture& f, const QString& tipo = "ELETTRONICA") : misure(&f.dm.Misure)
    {
        f.dm.Misure.close();
        f.dm.Misure.setParameter("TIPO", tipo);
        f.dm.Misure.open();
        list.setDataSource(&misure);
        list.setListColor(QColor(0xFF, 0x80, 0x00));
        list.resize(557, 322);
        list.show();
        QApplication::setActiveWindow(&list);
        if (!QTest::qWaitForWindowActive(&list))
            qWarning("the card list did not become active");
    }

    void click(int row)
    {
        QTest::mouseClick(list.cardEditor(row)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    QStringList numbers() const
    {
        QStringList result;
        for (int row = 0; row < list.cardCount(); ++row)
            result << list.cardNumber(row);
        return result;
    }

    DataSource misure;
    DBCardList list;
};

} // namespace

class TestDBCardList : public QObject
{
    Q_OBJECT
private slots:
    void oneCardPerRowInTheDatasetsOrder()
    {
        WidgetFixture f;
        MeasurePage page(f);
        db::Dataset& misure = f.dm.Misure;
        QVERIFY(misure.recordCount() > 3);
        QCOMPARE(page.list.cardCount(), misure.recordCount());
        for (int row = 0; row < misure.recordCount(); ++row) {
            QCOMPARE(page.list.cardNumber(row), QString::number(row + 1));
            QCOMPARE(page.list.cardEditor(row)->toPlainText(),
                     misure.value(row, misure.fieldIndex("MISURA")).toString());
        }
        QCOMPARE(page.list.widget()->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(page.list.cardEditor(0)->parentWidget()->size(), QSize(540, 107));
        QCOMPARE(page.list.cardEditor(0)->size(), QSize(503, 106));
        // Three cards fit in the page's list; the rest scroll.
        QVERIFY(page.list.viewport()->height() >= 3 * 107);
        QVERIFY(page.list.verticalScrollBar()->maximum() > 0);

        // Another kind: the cards are those of the reopened dataset.
        const QString first = page.list.cardEditor(0)->toPlainText();
        misure.close();
        QCOMPARE(page.list.cardCount(), 0);
        misure.setParameter("TIPO", "PASSWORD");
        misure.open();
        QCOMPARE(page.list.cardCount(), misure.recordCount());
        QVERIFY(page.list.cardEditor(0)->toPlainText() != first);
    }

    // The five measure pages' colours: the cards' text is chosen to read on each (black on the dark green
    // of "Misure Informatiche" was hard to read), a rule parts the cards, and the current row's card is
    // marked and the mark follows the row.
    void cardsAreLegiblePartedAndTheCurrentOneMarked_data()
    {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("text");
        QTest::addRow("Misure Elettroniche") << QColor(0xFF, 0x80, 0x00) << QColor(Qt::black);
        QTest::addRow("Misure Password") << QColor(0x7A, 0x96, 0xDF) << QColor(Qt::black);
        QTest::addRow("Misure Informatiche") << QColor(0x1C, 0x8E, 0x0F) << QColor(Qt::white);
        QTest::addRow("Contromisure Fisiche") << QColor(0xEF, 0xEE, 0xB8) << QColor(Qt::black);
        QTest::addRow("Contromisure Procedurali") << QColor(0xB7, 0xF0, 0xF0) << QColor(Qt::black);
        QTest::addRow("a white list") << QColor(Qt::white) << QColor(Qt::black);
        QTest::addRow("a navy list") << QColor(0x00, 0x00, 0x80) << QColor(Qt::white);
    }
    void cardsAreLegiblePartedAndTheCurrentOneMarked()
    {
        QFETCH(QColor, ground);
        QFETCH(QColor, text);
        WidgetFixture f;
        MeasurePage page(f);
        page.list.setListColor(ground);
        QCOMPARE(DBCardList::legibleTextColor(ground), text);
        for (int row = 0; row < 3; ++row) {
            const QPalette palette = page.list.cardEditor(row)->palette();
            QCOMPARE(palette.color(QPalette::Base), ground);
            QCOMPARE(palette.color(QPalette::Text), text);
            // The rule along the card's bottom edge stands out from the ground.
            const QWidget* rule = page.list.cardEditor(row)->parentWidget()->findChild<QWidget*>("rule");
            QVERIFY(rule && rule->isVisible() && rule->autoFillBackground());
            QCOMPARE(rule->geometry().bottom(), page.list.cardSize().height() - 1);
            QCOMPARE(rule->width(), page.list.cardSize().width());
            const QColor line = rule->palette().color(QPalette::Window);
            QVERIFY2(qAbs(line.lightness() - ground.lightness()) >= 40, qPrintable(line.name()));
        }

        db::Dataset& misure = f.dm.Misure;
        QCOMPARE(misure.currentRow(), 0);
        QVERIFY(page.list.isCardMarked(0));
        QVERIFY(!page.list.isCardMarked(1));
        page.click(2);
        QVERIFY(page.list.isCardMarked(2));
        QVERIFY(!page.list.isCardMarked(0));
        misure.moveTo(1);
        QVERIFY(page.list.isCardMarked(1));
        QVERIFY(!page.list.isCardMarked(2));
        // A new row (the navigator's insert) takes the mark; cancelling it gives the mark back.
        misure.append();
        const int current = misure.currentRow();
        for (int row = 0; row < page.list.cardCount(); ++row)
            if (page.list.cardEditor(row))
                QCOMPARE(page.list.isCardMarked(row), row == current);
        QVERIFY(current != 1);
        misure.cancel();
        QVERIFY(page.list.isCardMarked(misure.currentRow()));
    }

    void typingEditsTheCardsRowAndMovingOnSavesIt()
    {
        WidgetFixture f;
        MeasurePage page(f);
        db::Dataset& misure = f.dm.Misure;
        page.click(2);
        QCOMPARE(misure.currentRow(), 2);
        const int id = misure.fieldByName("ID").asInteger();
        QPlainTextEdit* editor = page.list.cardEditor(2);
        editor->moveCursor(QTextCursor::End);
        const QString before = editor->toPlainText();
        QTest::keyClicks(editor, " Verifica mensile.");
        QCOMPARE(misure.state(), db::Dataset::Edit);
        QCOMPARE(misure.fieldByName("MISURA").asString(), before + " Verifica mensile.");

        page.click(4); // moving to another card saves the one left; the data module commits
        QCOMPARE(misure.currentRow(), 4);
        QCOMPARE(misure.state(), db::Dataset::Browse);
        QCOMPARE(f.committedValue(QString("select MISURA from MISURE_ELETTRONICHE where ID = %1").arg(id))
                     .toString(),
                 before + " Verifica mensile.");

        // The dataset's own moves bring the user to the card.
        misure.moveTo(1);
        QCOMPARE(QApplication::focusWidget(), page.list.cardEditor(1));
        // Tab goes on to the next card, and its row becomes the current one.
        QTest::keyClick(page.list.cardEditor(1), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.list.cardEditor(2));
        QCOMPARE(misure.currentRow(), 2);
    }

    void aNewRowGetsACardNumberedAfterTheHighest()
    {
        WidgetFixture f;
        MeasurePage page(f);
        db::Dataset& misure = f.dm.Misure;
        const int count = misure.recordCount();
        misure.append(); // the navigator's insert
        QCOMPARE(page.list.cardCount(), count + 1);
        QCOMPARE(page.list.cardNumber(count), QString::number(count + 1));
        QTest::keyClicks(page.list.cardEditor(count), "Cifratura dei supporti rimovibili.");
        misure.post();
        QCOMPARE(f.committedValue(QString("select MISURA from MISURE_ELETTRONICHE where TIPO = 'ELETTRONICA' "
                                          "and ORDINE = %1")
                                      .arg(count + 1))
                     .toString(),
                 QString("Cifratura dei supporti rimovibili."));

        // A row removed loses its card; the numbers of the others stay.
        misure.moveTo(1);
        misure.remove();
        QCOMPARE(page.list.cardCount(), count);
        QCOMPARE(page.numbers().mid(0, 3), QStringList({"1", "3", "4"}));
    }

    // A card inserted while the focus is elsewhere (on the navigator) is where Tab enters the list, so the
    // new row is filled, not posted half-empty by entering another card.
    void tabEntersTheCurrentCard()
    {
        WidgetFixture f;
        db::Dataset& misure = f.dm.Misure;
        misure.close();
        misure.setParameter("TIPO", "ELETTRONICA");
        misure.open();
        DataSource source(&misure);
        QWidget window;
        auto* before = new QLineEdit(&window);
        auto* list = new DBCardList(&window);
        list->move(0, 30);
        list->resize(557, 322);
        list->setDataSource(&source);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        misure.append();
        const int row = misure.currentRow();
        QVERIFY(row > 0);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list->cardEditor(row));
        QCOMPARE(misure.state(), db::Dataset::Insert);
        QTest::keyClicks(list->cardEditor(row), "Nuova");
        QCOMPARE(misure.fieldByName("MISURA").asString(), QString("Nuova"));
        QVERIFY(core::MessageBox::history().isEmpty());
        // Within the list Tab and Shift+Tab walk the cards in order; with only the first card threaded into
        // the window's chain, Tab on the last card leaves for what follows it there.
        misure.cancel();
        auto* after = new QLineEdit(&window);
        after->show();
        QWidget::setTabOrder(before, list->cardEditor(0));
        QWidget::setTabOrder(list->cardEditor(0), after);
        list->cardEditor(0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list->cardEditor(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list->cardEditor(1));
        QCOMPARE(misure.currentRow(), 1);
        QTest::keyClick(list->cardEditor(1), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), list->cardEditor(0));
        const int last = list->cardCount() - 1;
        list->cardEditor(last)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(misure.currentRow(), last);
        QTest::keyClick(list->cardEditor(last), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        list->cardEditor(0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list->cardEditor(0), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
    }

    // Only the cards in view are made: a long list opens as fast as a short one, and scrolling makes the
    // cards that come into view, in their places.
    void cardsAreMadeAsTheyComeIntoView()
    {
        WidgetFixture f;
        {
            db::Query q(&f.dm.DefTR);
            q.setVerbatimSql("execute block as declare i integer = 0; begin while (i < 300) do begin "
                             "insert into MISURE_ELETTRONICHE (ORDINE, MISURA, TIPO) values (100 + :i, "
                             "'Misura ' || :i, 'ELETTRONICA'); i = i + 1; end end");
            q.execute();
        }
        MeasurePage page(f);
        db::Dataset& misure = f.dm.Misure;
        const int rows = misure.recordCount();
        QVERIFY(rows >= 300);
        QCOMPARE(page.list.cardCount(), rows);
        QVERIFY2(page.list.madeCards() <= 5, qPrintable(QString::number(page.list.madeCards())));
        QCOMPARE(page.list.cardNumber(rows - 1), QString::number(399));
        QCOMPARE(page.list.widget()->height(), rows * 107);

        page.list.verticalScrollBar()->setValue(page.list.verticalScrollBar()->maximum());
        const int made = page.list.madeCards();
        QVERIFY(made <= 10);
        QPlainTextEdit* last = page.list.cardEditor(rows - 1);
        QCOMPARE(page.list.madeCards(), made); // already in view
        QCOMPARE(last->parentWidget()->y(), (rows - 1) * 107);
        QCOMPARE(last->toPlainText(), QString("Misura 299"));

        // The current row moved far away brings its card into view.
        misure.moveTo(150);
        QPlainTextEdit* middle = page.list.cardEditor(150);
        QVERIFY(middle->parentWidget()->visibleRegion().boundingRect().height() > 0);
        // A new row grows the list by one card; cancelled, the made cards keep their places.
        misure.append();
        QCOMPARE(page.list.cardCount(), rows + 1);
        QCOMPARE(page.list.widget()->height(), (rows + 1) * 107);
        misure.cancel();
        QCOMPARE(last->parentWidget()->y(), (rows - 1) * 107);
    }

    void aCancelledNewCardGoesWithoutBeingPosted()
    {
        WidgetFixture f;
        MeasurePage page(f);
        db::Dataset& misure = f.dm.Misure;
        const int count = misure.recordCount();
        misure.append();
        page.click(count);
        QTest::keyClicks(page.list.cardEditor(count), "Da scartare");
        QCOMPARE(QApplication::focusWidget(), page.list.cardEditor(count));
        misure.cancel();
        QCOMPARE(page.list.cardCount(), count);
        QVERIFY(core::MessageBox::history().isEmpty());
        QCOMPARE(f.committedValue("select count(*) from MISURE_ELETTRONICHE where MISURA like 'Da scartare%'")
                     .toInt(),
                 0);
    }

    void aRefusedSaveKeepsTheUserOnHisCard()
    {
        WidgetFixture f;
        MeasurePage page(f);
        db::Dataset& misure = f.dm.Misure;
        page.click(0);
        page.list.cardEditor(0)->selectAll();
        QTest::keyClick(page.list.cardEditor(0), Qt::Key_Delete);
        QVERIFY(misure.fieldByName("MISURA").isNull());
        page.click(3);
        QCOMPARE(f.lastMessage(), QString("Il campo \"Misura\" deve essere compilato."));
        QCOMPARE(misure.currentRow(), 0);
        QCOMPARE(misure.state(), db::Dataset::Edit);
        QTRY_COMPARE(QApplication::focusWidget(), page.list.cardEditor(0));
    }
};

QTEST_MAIN(TestDBCardList)
#include "TestDBCardList.moc"
