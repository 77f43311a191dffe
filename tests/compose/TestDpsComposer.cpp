/*
 * Tests composing the security document from the RTF template against a sample database. Each
 * composed document is written to RTF and parsed again, so every check sees only what the written
 * file holds. SampleProgram sets up a fresh program directory with first-run data and can apply a
 * SQL script before the data module opens the database. It can also write a template file that
 * replaces the built-in resource. Small helpers read merge-field results, the list paragraphs
 * under a heading and table columns, and the cases range from the full sample document to crafted
 * data, edited or unreadable templates, database errors and author settings.
 */
#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "data/TDMMain.h"
#include "db/ScriptRunner.h"
#include "richtext/RtfDocument.h"
#include "support/ProgramFixture.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QTest>

using namespace richtext;

namespace {

// Reads the template from the source tree and aborts the run if it cannot be opened, so
// comparisons never run against an empty baseline.
QByteArray sourceTemplate()
{
    QFile file(QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("template missing");
    return file.readAll();
}

// The sample database, changed by `script` (committed) before the data module opens it.
struct SampleProgram
{
    // The script runs through its own OpenDatabase, whose transaction is committed only if the
    // script left it active. That connection goes out of scope at the end of the block, before the
    // data module opens the same file, so the data module sees the committed changes.
    explicit SampleProgram(const QString& script = QString())
    {
        program.writeFirstRunData();
        if (!script.isEmpty()) {
            OpenDatabase db(program.file("db/esempio.fdb"));
            db::ScriptRunner(&db.transaction).run(script);
            if (db.transaction.isActive())
                db.transaction.commit();
        }
        // A failure to open is fatal because every case depends on an open data module.
        if (!dm.OpenDatabase("db/esempio.fdb"))
            qFatal("cannot open: %s", qPrintable(dm.lastError()));
    }

    void writeTemplateFile(const QByteArray& rtf)
    {
        // The dps directory does not exist after first-run data, so it is created before writing.
        // A short write counts as a failure, just like a failed open.
        QDir(program.dir.path()).mkpath("dps");
        QFile file(program.file("dps/documento_programmatico.wpt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
            qFatal("cannot write the template file");
    }

    // Loads the template as generation does, composes it and reads the written RTF back.
    RtfDocument compose()
    {
        RtfDocument document;
        DpsComposer::LoadTemplate(document);
        DpsComposer(dm).ComposeDPS(document);
        // Reparsing the serialized text drops anything that lives only in memory, so the checks
        // match what a user would open.
        return RtfDocument::fromRtf(document.toRtf());
    }

    ProgramFixture program;
    TDMMain dm;
};

// Returns the result of the index-th field with that name, or "<missing>" when there are fewer
// fields. An absent field then fails a comparison with a readable value instead of indexing out of
// range; for example, index 2 of the three ragsoc fields gives the third.
QString merged(const RtfDocument& document, const QString& name, int index = 0)
{
    const QList<RtfMergeField> fields = document.findMergeFields(name);
    return index < fields.size() ? fields[index].result() : QStringLiteral("<missing>");
}

// The texts of the list paragraphs that directly follow the first paragraph containing `heading`.
QStringList listAfter(const RtfDocument& document, const QString& heading)
{
    const QList<RtfParagraph> paragraphs = document.paragraphs();
    QStringList items;
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (!paragraphs[i].text.contains(heading))
            continue;
        // Collection stops at the first paragraph that is not in a list. The break below means
        // only the first heading match is used, and a heading that is never found gives an empty
        // list.
        for (int j = i + 1; j < paragraphs.size() && paragraphs[j].inList; ++j)
            items << paragraphs[j].text;
        break;
    }
    return items;
}

// value(c) yields a default cell with empty text for rows that have fewer than c + 1 cells, so a
// short row adds "" rather than failing.
QStringList column(const RtfTable& table, int c)
{
    QStringList out;
    for (const RtfTable::Row& row : table.rows)
        out << row.cells.value(c).text;
    return out;
}

} // namespace

class TestDpsComposer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and fails it early if the shipped sample database is absent.
    void init() { QVERIFY(QFile::exists(ProgramFixture::shipped("db/esempio.fdb"))); }

    void sampleDatabaseGivesTheWholeDocument()
    {
        SampleProgram sample;
        const RtfDocument document = sample.compose();

        QCOMPARE(merged(document, "emissione"), QStringLiteral("20/03/2026"));
        // The template carries three ragsoc fields, and each must receive the same company name.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(merged(document, "ragsoc", i), QStringLiteral("Sartorelli Ferrandi Ricambi S.r.l."));
        QCOMPARE(merged(document, "ragsoc2"), QStringLiteral("Ricambi e accessori per veicoli industriali"));
        QCOMPARE(merged(document, "cap"), QStringLiteral("31050"));
        QCOMPARE(merged(document, "provincia"), QStringLiteral("TV"));
        QCOMPARE(merged(document, "redattore"), QStringLiteral("Dott.ssa Elena Vitali"));
        QCOMPARE(merged(document, "redattorequalifica"), QStringLiteral("Consulente privacy"));
        // Index 1 is the second of the template's two titolare fields.
        QCOMPARE(merged(document, "titolare", 1), QStringLiteral("Dott. Sartorelli Guido"));
        // Two holders of code 2, in the order the view returns them.
        const QStringList holders = merged(document, "trattamento").split(", ");
        QCOMPARE(holders.size(), 2);
        QVERIFY(holders.contains("Rag. Ferrandi Marta") && holders.contains("Dott.ssa Bellotto Chiara"));
        // The template shows each field's own name as its result, so a result still equal to the
        // name means the field was not merged.
        for (const RtfMergeField& field : document.mergeFields())
            QVERIFY2(field.result() != field.name(), qPrintable(field.name())); // every field filled
        const QString text = document.plainText();
        QVERIFY(text.contains("Titolare del trattamento: Dott. Sartorelli Guido\n"));
        QVERIFY(text.contains("Data di emissione: 20/03/2026"));

        // Each count is the number of bulleted measures that the sample data puts under that
        // heading's bookmark.
        QCOMPARE(listAfter(document, "Contromisure di carattere fisico").size(), 9);
        QCOMPARE(listAfter(document, "Contromisure di carattere procedurale").size(), 8);
        QCOMPARE(listAfter(document, "Le misure di carattere elettronico/informatico adottate sono:").size(),
                 8);
        QCOMPARE(
            listAfter(document, "per la definizione/gestione della password devono essere rispettate").size(),
            8);
        QCOMPARE(listAfter(document, "Per i personal computer, i server").size(), 9);
        // The template's own bullet list has the measure lists' look, so it is reused, not defined again.
        QCOMPARE(document.toRtf().count("{\\list\\"),
                 RtfDocument::fromRtf(sourceTemplate()).toRtf().count("{\\list\\"));
        int measures = 0;
        for (const RtfParagraph& p : document.paragraphs()) {
            if (p.inList && p.listOverride == 1)
                ++measures;
        }
        QVERIFY(measures >= 42); // the shipped measures and the template's own bullets share \ls1

        // Each pair gives a table name and its expected column count. The list below gives the
        // matching row counts, header row included; for example, Tabella11 has 7 rows of 6 cells
        // with a bold header.
        const QList<std::pair<QString, int>> tables = {
            {"Tabella11", 6}, {"Tabella12", 3}, {"Tabella13", 4}, {"Tabella31", 3}, {"Tabella32", 5}};
        const QList<int> rows = {7, 6, 13, 4, 9};
        for (int t = 0; t < tables.size(); ++t) {
            const RtfTable table = document.findTable(tables[t].first);
            QCOMPARE(table.rows.size(), rows[t]);
            QCOMPARE(table.rows.front().cells.size(), tables[t].second);
            QVERIFY(table.rows.front().isHeader);
            QVERIFY(table.rows.front().cells.front().format.bold);
        }
        // The first cell of column 0 is the header text of the PC table.
        QCOMPARE(column(document.findTable(u"Tabella32"), 0).front(),
                 QStringLiteral("Identificatico del PC"));
        QCOMPARE(document.findTable(u"Tabella11").rows.front().cells[4].text,
                 QStringLiteral("Altre strutture che concorrono al trattamento"));

        // The composition closes what it opened and leaves Anagrafica open.
        for (db::Dataset* d :
             {&sample.dm.Misure, &sample.dm.tabella11, &sample.dm.tabella12, &sample.dm.tabella13,
              &sample.dm.tabella31, &sample.dm.Tabella32, &sample.dm.defQuery})
            QVERIFY2(!d->isActive(), qPrintable(d->name()));
        // Anagrafica is opened by the data module itself and must survive the composition.
        QVERIFY(sample.dm.Anagrafica.isActive());
    }

    // Crafted data for the cases that matter, each checked on the document read back.
    void craftedData_data()
    {
        // Each row gives a script, the merge field to check and the expected names.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("names"); // the field's text split at ", ", in any order

        // With every holder of the role deleted, the field gets a placeholder text instead of
        // being left empty.
        QTest::addRow("nobody holds a role") << "DELETE FROM FIGURE WHERE INCARICO_ID = 53;"
                                             << "amministratore" << QStringList{"figura non prevista"};
        QTest::addRow("NULL date of issue") << "UPDATE ANAGRAFICA SET EMISSIONE = NULL;"
                                            << "emissione" << QStringList{""};
        QTest::addRow("NULL second name") << "UPDATE ANAGRAFICA SET RAGSOC2 = NULL;"
                                          << "ragsoc2" << QStringList{""};
        // Moving two more rows to the same role gives three holders joined by ", ".
        QTest::addRow("three holders joined")
            << "UPDATE FIGURE SET INCARICO_ID = 52 WHERE ID IN (105, 106);"
            << "sicurezza" << QStringList{"Ing. Zanatta Luca", "Sig. Dal Col Matteo", "Sig.ra Pivetta Elena"};
    }

    void craftedData()
    {
        QFETCH(QString, script);
        QFETCH(QString, field);
        QFETCH(QStringList, names);
        SampleProgram sample(script);
        const RtfDocument document = sample.compose();
        // Splitting an empty result gives one empty string, which matches the rows that expect
        // QStringList{""}. Sorting both lists makes the order of the holders irrelevant.
        QStringList got = merged(document, field).split(", ");
        got.sort();
        names.sort();
        QCOMPARE(got, names);
        // With a NULL date, the label stays in the text with nothing between it and the line
        // break.
        if (field == "emissione")
            QVERIFY(document.plainText().contains("Data di emissione: \n"));
    }

    void memosMeasuresAndOrder()
    {
        // The script stores a connection memo with CRLF and LF breaks and a NULL provider. It
        // replaces the PASSWORD measures with two inserted against their ORDINE order, one of them
        // two lines long, and removes all PCs and every STRUMENTI measure.
        SampleProgram sample(
            "UPDATE CONNETTIVITA SET APPARECCHIO = 'uno' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
            "'due' || ASCII_CHAR(10) || 'tre', PROVIDER = NULL WHERE ID = 601;"
            "DELETE FROM MISURE_ELETTRONICHE WHERE TIPO = 'PASSWORD';"
            "INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (9001, 2, 'PASSWORD', "
            "'seconda');"
            "INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, TIPO, MISURA) VALUES (9002, 1, 'PASSWORD', "
            "'prima riga' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'seconda riga');"
            "DELETE FROM PC;"
            "DELETE FROM MISURE_ELETTRONICHE WHERE TIPO = 'STRUMENTI';");
        const RtfDocument document = sample.compose();

        const RtfTable connections = document.findTable(u"Tabella31");
        int row = -1;
        // Row 0 is the header and is skipped; row stays -1 if no data row starts with "uno".
        for (int r = 1; r < connections.rows.size(); ++r) {
            if (connections.rows[r].cells[1].text.startsWith("uno"))
                row = r;
        }
        QVERIFY(row > 0);
        QCOMPARE(connections.rows[row].cells[1].text,
                 QStringLiteral("uno\ndue\ntre"));                // CR dropped, LF a break
        QCOMPARE(connections.rows[row].cells[2].text, QString()); // NULL provider
        // Memo cells are laid out left and top aligned.
        QCOMPARE(connections.rows[row].cells[1].alignment, Qt::AlignLeft | Qt::AlignTop);

        // Ordered by ORDINE; a measure of two lines gives two bulleted paragraphs.
        const QStringList passwords = [&] {
            const QList<RtfParagraph> paragraphs = document.paragraphs();
            QStringList items;
            for (const RtfParagraph& p : paragraphs) {
                // Picks out only the three paragraphs that come from the two inserted measures.
                // "seconda riga" matches through "riga", and "seconda" matches exactly.
                if (p.inList && (p.text.contains("riga") || p.text == "seconda"))
                    items << p.text;
            }
            return items;
        }();
        QCOMPARE(passwords, (QStringList{"prima riga", "seconda riga", "seconda"}));

        // No measure of a kind: its bookmark stays empty, the sentence before it stays.
        QVERIFY(listAfter(document, "Per i personal computer, i server").isEmpty());
        QVERIFY(document.findBookmark(u"strumenti").isEmpty());
        // The other measure lists are untouched by the empty kind and still have 9 items.
        QCOMPARE(listAfter(document, "Contromisure di carattere fisico").size(), 9);

        // No PC: no table, caption and notes stay.
        QVERIFY(document.findTable(u"Tabella32").isNull());
        // Of the five composed tables, only Tabella32 is missing, so four tables are added to
        // those of the template.
        QCOMPARE(document.tables().size(), RtfDocument::fromRtf(sourceTemplate()).tables().size() + 4);
        QVERIFY(document.plainText().contains("Tabella 2 - Descrizione Personal Computer"));
    }

    // The template file wins over the resource: here an edited one without two bookmarks, with a field name
    // in capitals, one the merge does not know and one nested in another.
    void editedTemplateFile()
    {
        SampleProgram sample;
        QByteArray rtf = sourceTemplate();
        // Removing the tabella2 bookmark leaves nowhere to insert Tabella12, and removing the
        // password bookmark does the same for the password list.
        rtf.replace("{\\*\\bkmkstart tabella2}{\\*\\bkmkend tabella2}", "");
        rtf.replace("{\\*\\bkmkstart password}{\\*\\bkmkend password}", "");
        // The merge matches field names regardless of case, as the check on provincia below shows.
        rtf.replace("MERGEFIELD provincia", "MERGEFIELD PROVINCIA");
        // A name the merge does not know keeps the template's result text, which is still "cap".
        rtf.replace("MERGEFIELD cap", "MERGEFIELD sconosciuto");
        // A field typed into the result of another: the outer merge replaces it.
        rtf.replace("MERGEFIELD emissione }}{\\fldrslt {\\b emissione}}}",
                    "MERGEFIELD emissione }}{\\fldrslt {\\b {\\field{\\*\\fldinst MERGEFIELD "
                    "ragsoc}{\\fldrslt x}}}}}");
        sample.writeTemplateFile(rtf);
        const RtfDocument document = sample.compose();

        QCOMPARE(merged(document, "provincia"), QStringLiteral("TV"));
        QCOMPARE(merged(document, "sconosciuto"), QStringLiteral("cap")); // keeps the template's content
        QCOMPARE(merged(document, "emissione"), QStringLiteral("20/03/2026"));
        // Without the nested field there are three ragsoc fields, and the outer merge removes the
        // nested one, so the count stays at three rather than four.
        QCOMPARE(document.findMergeFields(u"ragsoc").size(), 3);
        QVERIFY(document.findTable(u"Tabella12").isNull());
        QVERIFY(!document.findTable(u"Tabella13").isNull());
        // Skipping the table also leaves its dataset closed.
        QVERIFY(!sample.dm.tabella12.isActive());
        // Tabella12 is missing here, so again four of the five composed tables are added.
        QCOMPARE(document.tables().size(), RtfDocument::fromRtf(rtf).tables().size() + 4);
    }

    void unreadableTemplateFileIsAnError()
    {
        SampleProgram sample;
        // The written text opens two groups but closes only one.
        sample.writeTemplateFile("{\\rtf1 {\\b troncato}");
        RtfDocument document;
        try {
            DpsComposer::LoadTemplate(document);
            QFAIL("no error");
        } catch (const core::Error& error) {
            // The 20 bytes written end with the outer group still open, so the error is reported
            // at the end of the input.
            QCOMPARE(error.offset(), 20);
            QVERIFY(error.message().contains("documento_programmatico.wpt"));
        }
        // A failed load leaves the document unchanged.
        QVERIFY(document.isEmpty());
        // Clearing every permission makes the file unreadable for ordinary users.
        QFile::setPermissions(DpsComposer::templatePath(), QFileDevice::Permissions());
        if (!QFile(DpsComposer::templatePath()).open(QIODevice::ReadOnly)) // not when running as root
            QVERIFY_THROWS_EXCEPTION(core::Error, DpsComposer::LoadTemplate(document));
    }

    // A database error stops the composition with the dataset of the step closed.
    void databaseErrorClosesTheDataset()
    {
        // A view that is there (the schema update would make a missing one again) but reads other columns.
        SampleProgram sample("CREATE OR ALTER VIEW TABELLA13 (ALTRO) AS SELECT 1 FROM RDB$DATABASE;");
        RtfDocument document;
        DpsComposer::LoadTemplate(document);
        // The replaced view has no columns the composition expects, so reading it throws.
        QVERIFY_THROWS_EXCEPTION(std::exception, DpsComposer(sample.dm).ComposeDPS(document));
        QVERIFY(!sample.dm.tabella13.isActive());
        QVERIFY(!document.findTable(u"Tabella12").isNull()); // what came before stays
    }

    void authorFromAnotherSettingsFile()
    {
        SampleProgram sample;
        const QString other = sample.program.file("altro.ini");
        // The key is written only to the other file, so a value read back proves that the composer
        // used that file.
        core::SettingsFile(other).writeString("MainData", "RedRagSoc_Text", "Ing. Paolo Conti");
        DpsComposer composer(sample.dm);
        composer.setSettingsFile(other);
        QString text = "unchanged";
        // Upper case field names are recognized here too.
        QVERIFY(composer.WPMailMergeGetText("REDATTORE", text));
        QCOMPARE(text, QStringLiteral("Ing. Paolo Conti"));
        QVERIFY(composer.WPMailMergeGetText("redattorequalifica", text));
        // A known field whose key is absent still returns true, with empty text.
        QCOMPARE(text, QString()); // missing key
        text = "unchanged";
        // An unknown field returns false and leaves the output argument untouched.
        QVERIFY(!composer.WPMailMergeGetText("ragsoc3", text));
        QCOMPARE(text, QStringLiteral("unchanged"));
    }
};

// The tests need no GUI, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestDpsComposer)
#include "TestDpsComposer.moc"
