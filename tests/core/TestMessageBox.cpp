/*
 * Table-driven checks of MessageBox::paragraphs, which turns raw message text into a list of
 * paragraphs. Each row of paragraphs_data pairs an input string with the list expected back, and
 * the paragraphs slot compares the two. The rows cover a single line, breaks inside and after
 * sentences, lines ending in a colon or in a quote after the stop, stray blanks and carriage
 * returns, input with no words, and one long warning written over several lines.
 */
#include "core/MessageBox.h"

#include <QTest>

using core::MessageBox;

// Each private slot runs as a test; QTest feeds the rows of a slot named X_data one at a time to
// the slot named X.
class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    // A box wraps its paragraphs itself: line breaks that only shortened a line inside a sentence go,
    // those after a sentence start a new paragraph.
    void paragraphs_data()
    {
        // These column names and types must match the QFETCH calls in paragraphs(), which look
        // them up by name.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("one line") << "DPS ripristinato regolarmente."
                                  << QStringList{"DPS ripristinato regolarmente."};
        // The CRLF follows neither a stop nor a colon, so the two halves join with one space into
        // one paragraph.
        QTest::addRow("break inside a sentence") << "Salvare le modifiche\r\neffettuate al DPS?"
                                                 << QStringList{"Salvare le modifiche effettuate al DPS?"};
        QTest::addRow("break after a sentence")
            << "Impossibile aprire il database, l'applicazione sarà terminata.\n"
               "Una nuova installazione potrebbere risolvere il problema."
            << QStringList{"Impossibile aprire il database, l'applicazione sarà terminata.",
                           "Una nuova installazione potrebbere risolvere il problema."};
        // A colon before the break counts as a sentence end, so the next line starts a paragraph
        // of its own.
        QTest::addRow("colon ends a line")
            << "Errore in script.sql, riga 3:\nistruzione sconosciuta"
            << QStringList{"Errore in script.sql, riga 3:", "istruzione sconosciuta"};
        // A closing quote after the stop still ends the sentence, so the break after it splits the
        // paragraphs.
        QTest::addRow("closing quote after the stop")
            << "Fare clic su \"Avanti\".\"\nPoi continuare"
            << QStringList{"Fare clic su \"Avanti\".\"", "Poi continuare"};
        // The empty lines between the three CRLFs add no empty paragraphs, blanks at both ends are
        // dropped, and the run of blanks inside the second line shrinks to one space.
        QTest::addRow("blank lines and blanks at the joins")
            << "  Prima riga \r\n\r\n\r\n  seconda   parte  " << QStringList{"Prima riga", "seconda parte"};
        // A bare CR also counts as a line break; "uno" ends no sentence, so it joins "due." with a
        // space.
        QTest::addRow("lone carriage returns") << "uno\rdue." << QStringList{"uno due."};
        // Text made only of blanks and breaks gives an empty list, not a list holding one empty
        // paragraph.
        QTest::addRow("nothing") << " \r\n " << QStringList{};
        // The warning of the template editor, as written with its six lines.
        QTest::addRow("template warning")
            << "La modifca del modello di DPS può portare a conseguenze indesiderate e al non "
               "funzionamento\r\n"
               "generale del programma.\r\n\r\nPrestare molta attenzione a non modificare il contenuto degli "
               "allegati e limitarsi solo a ciò che è visibile.\r\nEsistono dei dati che non sono visibili, "
               "e "
               "nel caso vengano eliminati, molto probabilmente il risultato \r\nsarà quellodi una non "
               "funzionalità di stampa del DPS."
            << QStringList{
                   "La modifca del modello di DPS può portare a conseguenze indesiderate e al non "
                   "funzionamento generale del programma.",
                   "Prestare molta attenzione a non modificare il contenuto degli allegati e limitarsi "
                   "solo a ciò che è visibile.",
                   "Esistono dei dati che non sono visibili, e nel caso vengano eliminati, molto "
                   "probabilmente il risultato sarà quellodi una non funzionalità di stampa del DPS."};
    }

    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The whole list is compared, so a wrong number of paragraphs fails the row as well as a
        // wrong word.
        QCOMPARE(MessageBox::paragraphs(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestMessageBox)
#include "TestMessageBox.moc"
