// The CSV of a table: the bytes of single fields (quoting, formula prefixes), the frame of the file (byte
// order mark, header, separators, line ends), and a whole sheet of awkward cells read back by a CSV reader
// that is not ours.
#include "report/CsvWriter.h"
#include "support/CsvReference.h"

#include <QTest>

using report::CsvWriter;
using report::TableSheet;

namespace {

// The UTF-8 encoding of the byte order mark. Every expected output starts with it, even a sheet
// with no columns and no rows.
const QByteArray kBom("\xEF\xBB\xBF");

// What a spreadsheet shows for a cell we wrote: the text, with the apostrophe that neutralises a formula.
QString shown(const QString& cell)
{
    // These are the first characters that make a spreadsheet read a cell as a formula. Only the
    // first character counts, so "a=b" is shown as written, while "=1+1" becomes "'=1+1". The
    // isEmpty test comes before front(), so an empty cell never reaches front() and comes back
    // empty.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !cell.isEmpty() && formulaStarts.contains(cell.front()) ? QLatin1Char('\'') + cell : cell;
}

} // namespace

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a cell with the exact bytes it becomes as one field. The separator is ';'. A
    // field is quoted when it holds ';', '"', LF or CR, and the apostrophe is added before
    // quoting, so it ends up inside the quotes.
    void field_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("written");

        QTest::addRow("plain") << QStringLiteral("Gestione del personale") << QByteArray("Gestione del personale");
        // An empty cell writes no bytes at all, not a pair of quotes.
        QTest::addRow("empty") << QString() << QByteArray();
        // The text is written as UTF-8, with two bytes for é and three for €, and is not quoted.
        QTest::addRow("accents and euro, UTF-8")
            << QStringLiteral("perché costa 5 €") << QByteArray("perch\xC3\xA9 costa 5 \xE2\x82\xAC");
        QTest::addRow("separator") << QStringLiteral("dipendenti; collaboratori")
                                   << QByteArray("\"dipendenti; collaboratori\"");
        // The comma is not the separator, so a decimal comma needs no quotes.
        QTest::addRow("comma is no separator") << QStringLiteral("1,5 anni") << QByteArray("1,5 anni");
        QTest::addRow("quotes doubled") << QStringLiteral("il \"fascicolo\" personale")
                                        << QByteArray("\"il \"\"fascicolo\"\" personale\"");
        QTest::addRow("line feed") << QStringLiteral("prima\nseconda") << QByteArray("\"prima\nseconda\"");
        // A CR LF inside a cell is kept byte for byte inside the quotes. It is not turned into the
        // record's line end.
        QTest::addRow("CR LF kept") << QStringLiteral("prima\r\nseconda") << QByteArray("\"prima\r\nseconda\"");
        QTest::addRow("lone CR") << QStringLiteral("prima\rseconda") << QByteArray("\"prima\rseconda\"");
        QTest::addRow("equals") << QStringLiteral("=SOMMA(A1:A9)") << QByteArray("'=SOMMA(A1:A9)");
        QTest::addRow("plus") << QStringLiteral("+39 02 123456") << QByteArray("'+39 02 123456");
        // A negative number is prefixed too, so the reader gets it as text and not as a number.
        QTest::addRow("minus") << QStringLiteral("-5") << QByteArray("'-5");
        // The apostrophe alone would not need quotes. The ';' inside does, and the apostrophe then
        // sits within them.
        QTest::addRow("at") << QStringLiteral("@SOMMA(1;2)") << QByteArray("\"'@SOMMA(1;2)\"");
        // A leading tab is prefixed but not quoted, because a tab is neither the separator nor a
        // line end. A leading CR (next row) is both prefixed and quoted.
        QTest::addRow("tab first") << QStringLiteral("\t=1+1") << QByteArray("'\t=1+1");
        QTest::addRow("CR first") << QStringLiteral("\r=1+1") << QByteArray("\"'\r=1+1\"");
        // All three rules apply at once: the apostrophe first, then quotes around the field
        // because of ';', then each inner '"' doubled.
        QTest::addRow("formula with separator and quotes")
            << QStringLiteral("=HYPERLINK(\"http://x.invalid\";\"clic\")")
            << QByteArray("\"'=HYPERLINK(\"\"http://x.invalid\"\";\"\"clic\"\")\"");
        QTest::addRow("equals inside") << QStringLiteral("a=b") << QByteArray("a=b");
        QTest::addRow("dash inside") << QStringLiteral("2018-05-25") << QByteArray("2018-05-25");
        // An apostrophe is not in the formula set, so a cell that already starts with one is
        // written unchanged rather than given a second.
        QTest::addRow("apostrophe first stays") << QStringLiteral("'citato'") << QByteArray("'citato'");
    }

    // As the header and as a cell of a row: the header is neutralised like any other row.
    void field()
    {
        QFETCH(QString, cell);
        QFETCH(QByteArray, written);
        // The cell sits second in the header and first in the row. This checks it both after a
        // separator and before one.
        const TableSheet sheet{QStringLiteral("Foglio"), {QStringLiteral("A"), cell},
                               {{cell, QStringLiteral("z")}}};
        // For the empty row the expected bytes are the mark, "A;", CR LF, ";z", CR LF.
        QCOMPARE(CsvWriter::write(sheet), kBom + "A;" + written + "\r\n" + written + ";z\r\n");
    }

    void frame_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QByteArray>("written");

        // The empty last cell still gets its separator, so the line ends in ';'.
        QTest::addRow("header and rows")
            << QStringList{"Trattamento", "Finalità", "Interessati"}
            << QList<QStringList>{{"Paghe", "Retribuzioni", "Dipendenti"}, {"Clienti", "Fatture", ""}}
            << kBom + "Trattamento;Finalit\xC3\xA0;Interessati\r\nPaghe;Retribuzioni;Dipendenti\r\n"
                      "Clienti;Fatture;\r\n";
        QTest::addRow("no rows: the header alone") << QStringList{"Data", "Descrizione"} << QList<QStringList>{}
                                                   << kBom + "Data;Descrizione\r\n";
        // With no columns there is no header line, so nothing follows the mark, not even a line
        // end.
        QTest::addRow("nothing at all: the mark alone") << QStringList{} << QList<QStringList>{} << kBom;
        // Width comes from the header, so {"1"} becomes "1;;" and an empty row becomes ";;".
        QTest::addRow("short row filled to the header's width")
            << QStringList{"A", "B", "C"} << QList<QStringList>{{"1"}, {}} << kBom + "A;B;C\r\n1;;\r\n;;\r\n";
        // The widest line sets the width, here 2 from the first row. The one-column header and the
        // row {"3"} are then padded with one ';' each.
        QTest::addRow("a longer row is not cut; the others follow it")
            << QStringList{"A"} << QList<QStringList>{{"1", "2"}, {"3"}} << kBom + "A;\r\n1;2\r\n3;\r\n";
        // One empty column gives empty lines that still end in CR LF. That is what tells it apart
        // from the sheet with no columns.
        QTest::addRow("one empty column") << QStringList{""} << QList<QStringList>{{""}} << kBom + "\r\n\r\n";
    }

    void frame()
    {
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QByteArray, written);
        // The sheet's name never appears in the bytes; only columns and rows are written.
        QCOMPARE(CsvWriter::write(TableSheet{QStringLiteral("Foglio"), columns, rows}), written);
    }

    // Every awkward cell at once, in several columns, read back by Python's csv module: the records and
    // fields come back as they were, the formula-looking ones behind their apostrophe.
    void anotherReaderGetsTheCells()
    {
        // CsvReference::available() decides whether the test runs; when it returns false the test
        // is skipped with the python3 message.
        if (!CsvReference::available())
            QSKIP("python3 is not installed");
        // There are fifteen cells, covering each formula start, each character that forces
        // quoting, both kinds of line end inside a cell, an empty cell, characters outside the
        // BMP, and spaces at both ends.
        const QStringList awkward = {
            QStringLiteral("=1+1"), QStringLiteral("+1"), QStringLiteral("-1"), QStringLiteral("@A1"),
            QStringLiteral("\t=A1"), QStringLiteral("\r=A1"), QStringLiteral("a;b"), QStringLiteral("\"q\""),
            QStringLiteral("due\nrighe"), QStringLiteral("due\r\nrighe"), QStringLiteral(""),
            QStringLiteral("ùnicode ✓ 😀"), QStringLiteral(";"), QStringLiteral("\""), QStringLiteral(" spazi "),
        };
        // The third header cell looks like a formula, so the header must come back prefixed as
        // well.
        TableSheet sheet{QStringLiteral("Prova"), {QStringLiteral("Uno"), QStringLiteral("Due"),
                                                   QStringLiteral("=Tre")}, {}};
        // The offsets 0, 5 and 11 put every awkward value once in each column, each time with
        // different neighbours. For example, i = 4 gives "\t=A1", "due\r\nrighe" and, with (4 +
        // 11) % 15 = 0, "=1+1".
        for (qsizetype i = 0; i < awkward.size(); ++i)
            sheet.rows.append({awkward.at(i), awkward.at((i + 5) % awkward.size()),
                               awkward.at((i + 11) % awkward.size())});
        // The result of CsvReference::read is optional, and QVERIFY fails the test when it holds
        // no value.
        const std::optional<QList<QStringList>> read = CsvReference::read(CsvWriter::write(sheet));
        QVERIFY(read);
        QList<QStringList> expected{{QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("'=Tre")}};
        // The reader must return each cell exactly, CR LF and outer spaces included, with shown
        // adding the apostrophe only where the writer adds one.
        for (const QStringList& row : sheet.rows)
            expected.append({shown(row.at(0)), shown(row.at(1)), shown(row.at(2))});
        QCOMPARE(*read, expected);
    }
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "TestCsvWriter.moc"
