// The GDPR documents built from real database files: the register of processing activities (its rows are
// the processing operations, an incomplete one prints "da compilare", the system administrators and the
// measures beside), the breach register with the 72-hour term, the authorisations per role with the
// shipped letters, and a file of the earlier schema read as it is.
#include "data/TDMMain.h"
#include "db/Query.h"
#include "reports/Authorisations.h"
#include "reports/BreachRegister.h"
#include "reports/ProcessingRegister.h"
#include "reports/TableDocumentExport.h"
#include "support/ProgramFixture.h"
#include "support/TempDatabase.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The text that the documents print for an item that has not been filled in. Tests compare it by
// value or search rows for it.
const QString& kMissing = TableDocumentExport::missingText();

QList<db::Row> select(TDMMain& dm, const QString& sql)
{
    // Each helper runs its statement through the same DefTR that the code under test reads
    // through, so rows inserted here are visible to the document builders.
    db::Query query(&dm.DefTR);
    query.setSql(sql);
    query.execute();
    return query.rows();
}

// The first row of `sql` by column name.
QVariantMap storedRow(TDMMain& dm, const QString& sql)
{
    // Columns are looked up by name, so the lambdas passed to missingItems can ask for any column
    // of the stored row. If the query returns no row, the map is empty and every lookup returns an
    // invalid QVariant.
    db::Query query(&dm.DefTR);
    query.setSql(sql);
    query.execute();
    QVariantMap out;
    if (query.rows().isEmpty())
        return out;
    // Each column name maps to the value of the first row at the same index; any later rows are
    // ignored.
    for (qsizetype c = 0; c < query.columns().size(); ++c)
        out.insert(query.columns()[c].name, query.rows().front()[c]);
    return out;
}

// Runs a statement only for its effect; its rows are not read.
void run(TDMMain& dm, const QString& sql)
{
    db::Query query(&dm.DefTR);
    query.setSql(sql);
    query.execute();
}

// The letters of a prepared report, each as its text from the page break that starts it.
QStringList letterTexts(const report::PreparedReport& prepared)
{
    // Blocks are gathered into letters in document order. Each block is followed by a newline, so
    // the tests can match whole lines such as "\nda compilare\n".
    QStringList out;
    for (QTextBlock b = prepared.rendering.body->begin(); b.isValid(); b = b.next()) {
        const bool starts = b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        // The first block always opens a letter even without a page break; each later block that
        // forces a page break before it opens the next one.
        if (out.isEmpty() || starts)
            out.append(QString());
        out.last() += b.text() + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// init and cleanup run around every test slot, so each test starts from a fresh copy of the sample
// database, and the inserts, updates and deletes made by one test never reach another.
class TestGdprDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;
    // Declared after the fixture and reset before it in cleanup, so the data module is released
    // before the fixture it was opened from.
    std::unique_ptr<TDMMain> dm;

private slots:
    void init()
    {
        fixture = std::make_unique<ProgramFixture>();
        fixture->writeFirstRunData(QStringLiteral("True"));
        // The shipped report file and the five letters in dps are the files
        // Authorisations::prepare and letterFile work with; authorisationLetterByRole checks that
        // each mapped file exists in the shipped set.
        fixture->copyShipped(QStringLiteral("autorizzazioni.frf"));
        // The dps folder is created first so the copied letters have a subfolder to go into.
        QDir(fixture->dir.path()).mkpath(QStringLiteral("dps"));
        for (const char* letter :
             {"autorizzazione_incaricato", "designazione_amministratore", "designazione_responsabile",
              "designazione_sicurezza", "designazione_custode"})
            fixture->copyShipped(QStringLiteral("dps/%1.rtf").arg(QLatin1String(letter)));
        dm = std::make_unique<TDMMain>();
        // The relative path is opened after the fixture has set up its files; on failure the
        // message shows the data module's last error.
        QVERIFY2(dm->OpenDatabase(QStringLiteral("db/esempio.fdb")), qPrintable(dm->lastError()));
    }
    void cleanup()
    {
        dm.reset();
        fixture.reset();
    }

    // One row per processing operation of the project, in the order of entry, with its values.
    void registerRowsAreTheProcessingOperations()
    {
        // Builds the expected values straight from the tables: columns 0 to 5 are purpose, data
        // subjects, tools, physical location, nature and structure, ordered by ID for project 1
        // only.
        const QList<db::Row> operations = select(
            *dm, "select T.FINALITA, T.INTERESSATI, T.STRUMENTI, T.UBICAZIONEFISICA, N.NATURA, S.STRUTTURA "
                 "from TRATTAMENTO T join NATURA_DATI N on N.ID = T.NATURA_ID "
                 "join STRUTTURE S on S.ID = T.STRUTTURA_ID where T.PROJECT_ID = 1 order by T.ID");
        // The sample must contain enough operations for the loop to test something.
        QVERIFY(operations.size() >= 5);
        const report::TableDocument document = ProcessingRegister::build(*dm);
        QCOMPARE(document.title, QStringLiteral("Registro delle attività di trattamento"));
        // Sheet 0 is the register, sheet 1 the system administrators and sheet 2 the measures, as
        // the tests below index them.
        QCOMPARE(document.sheets.size(), 3);
        const report::TableSheet& sheet = document.sheets[0];
        QCOMPARE(sheet.name, ProcessingRegister::registerSheet());
        QCOMPARE(sheet.columns.size(), 10);
        // One printed row for each operation, in the same order, so row r can be compared with
        // operation r.
        QCOMPARE(sheet.rows.size(), operations.size());
        for (qsizetype r = 0; r < operations.size(); ++r) {
            const QStringList& row = sheet.rows[r];
            const db::Row& op = operations[r];
            QCOMPARE(row.size(), sheet.columns.size());
            // Column 0 puts the purpose and the structure on separate lines; column 3 ends with
            // the nature; column 7 starts with the tools and also contains the location.
            QVERIFY(row[0].startsWith(op[0].toString() + QStringLiteral("\nStruttura di riferimento: ") +
                                      op[5].toString()));
            QCOMPARE(row[2], op[1].toString());
            QVERIFY(row[3].endsWith(QStringLiteral("Natura dei dati: ") + op[4].toString()));
            QVERIFY(row[7].startsWith(QStringLiteral("Strumenti: ") + op[2].toString()));
            QVERIFY(row[7].contains(QStringLiteral("Ubicazione fisica: ") + op[3].toString()));
        }
        // the heading names the titolare with its address and legal representative
        QVERIFY(document.heading.contains(QStringLiteral(
            "Titolare del trattamento: Sartorelli Ferrandi Ricambi S.r.l. Ricambi e accessori per "
            "veicoli industriali - Via dell'Artigianato, 14, 31050 Ponzano Veneto (TV)")));
        QVERIFY(document.heading.contains(QStringLiteral("Legale rappresentante: Dott. Sartorelli Guido")));
    }

    // The sample's register is complete: no item to fill in, its dates as the database keeps them, the
    // transfer abroad with its safeguards, the heading with the contacts and the DPO.
    void sampleRegisterIsComplete()
    {
        const report::TableDocument document = ProcessingRegister::build(*dm);
        const report::TableSheet& sheet = document.sheets[0];
        // The sample has exactly six operations, and none of them prints the missing text anywhere
        // in its row or in the heading.
        QCOMPARE(sheet.rows.size(), 6);
        for (const QStringList& row : sheet.rows)
            QVERIFY2(!row.join(QLatin1Char('|')).contains(kMissing), qPrintable(row.join(QLatin1Char('|'))));
        QVERIFY(!document.heading.join(QLatin1Char('|')).contains(kMissing));
        // Unlike the printed sheet, this goes through every stored operation with no project
        // filter, and each one must pass the completeness rule.
        for (const db::Row& id : select(*dm, "select ID from TRATTAMENTO order by ID")) {
            const QVariantMap stored =
                storedRow(*dm, QStringLiteral("select * from TRATTAMENTO where ID = %1").arg(id[0].toInt()));
            // missingItems only gets a lookup from column name to value, so the same rule can be
            // applied to a stored row here and to a plain map in missingItems().
            QVERIFY(ProcessingRegister::missingItems([&](const QString& c) {
                        return stored.value(c);
                    }).isEmpty());
        }
        // Columns 8 and 9 are the creation and modification timestamps in dd/MM/yyyy hh:mm, the
        // format that completeRowAsTyped derives from the stored values.
        QCOMPARE(sheet.rows[0][8], QStringLiteral("02/03/2026 09:40"));
        QCOMPARE(sheet.rows[0][9], QStringLiteral("18/03/2026 16:25"));
        // Column 5 lists the transfer countries first, with the safeguards on their own line.
        QVERIFY(sheet.rows[2][5].startsWith(QStringLiteral("Stati Uniti d'America: copie di sicurezza")));
        QVERIFY(sheet.rows[2][5].contains(QStringLiteral("\nGaranzie: Fornitore aderente al quadro UE-USA")));
        QVERIFY(sheet.rows[3][1].startsWith(QStringLiteral(
            "Base giuridica: art. 6, par. 1, lett. c) GDPR - adempimento di un obbligo legale del "
            "titolare\nDati particolari o giudiziari: art. 9, par. 2, lett. b) GDPR")));
        QVERIFY(document.heading.contains(QStringLiteral(
            "Dati di contatto del titolare: e-mail amministrazione@sartorelliferrandi.example, PEC "
            "sartorelliferrandi@pec.example, telefono 0422 000147")));
        QVERIFY(document.heading.contains(QStringLiteral("Ultimo aggiornamento del registro: 20/03/2026")));
    }

    // The sample's breach: notified later than 72 hours after its discovery, with the reason.
    void sampleBreach()
    {
        const report::TableDocument document = BreachRegister::build(*dm);
        // The sample holds one breach. Column 0 is the time of the breach, column 1 its discovery,
        // column 8 the notification to the authority, column 9 the 72-hour term and column 10 the
        // communication to data subjects.
        QCOMPARE(document.sheets[0].rows.size(), 1);
        const QStringList& row = document.sheets[0].rows[0];
        QCOMPARE(row[0], QStringLiteral("09/10/2026 11:20"));
        QCOMPARE(row[1], QStringLiteral("09/10/2026 17:35"));
        QCOMPARE(row[2], QStringLiteral("perdita di riservatezza"));
        QCOMPARE(row[4], QStringLiteral("Dipendenti dell'amministrazione e del magazzino - circa 14"));
        QVERIFY(row[8].startsWith(QStringLiteral("Sì, il 13/10/2026 12:10\nMotivo: Sono coinvolti dati")));
        // Discovery at 17:35 puts the term at 17:35 three days later. The notification came about
        // 18½ hours after that, with a reason, which gives the justified-delay wording.
        QCOMPARE(row[9], QStringLiteral("Termine del 12/10/2026 17:35 superato, ritardo motivato"));
        QVERIFY(row[10].startsWith(QStringLiteral("No\nMotivo: Comunicazione individuale non dovuta")));
        QVERIFY(!row.join(QLatin1Char('|')).contains(kMissing));
    }

    // A row typed with only what the page of 2003 asks: every art. 30 item it lacks reads "da compilare",
    // and the window's completeness rule names the same items.
    void incompleteRowPrintsToBeFilled()
    {
        // Only the older columns are filled in. All the newer art. 30 columns stay null, and row 5
        // shows the column default that the insert picks up.
        run(*dm, "insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, "
                 "STRUMENTI, CONCORRENTI_ID) values (1, 'Videosorveglianza del magazzino', 'Dipendenti e "
                 "visitatori', 4, 205, 'Registratore video', 205)");
        // The new row has the highest ID, so it prints last.
        const report::TableSheet sheet = ProcessingRegister::build(*dm).sheets[0];
        const QStringList& row = sheet.rows.last();
        QCOMPARE(
            row[0],
            QStringLiteral("Videosorveglianza del magazzino\nStruttura di riferimento: Sistemi informativi"));
        QCOMPARE(row[1],
                 QStringLiteral("Base giuridica: da compilare\nDati particolari o giudiziari: da compilare"));
        QCOMPARE(row[2], QStringLiteral("Dipendenti e visitatori"));
        // The data categories are missing, but the nature is still appended on its own line after
        // the missing text.
        QCOMPARE(row[3], kMissing + QStringLiteral("\nNatura dei dati: Dati sensibili o giudiziari"));
        QCOMPARE(row[4], kMissing);
        QCOMPARE(row[5], QStringLiteral("Nessuno")); // the column's default
        QCOMPARE(row[6], kMissing);
        QVERIFY(row[7].startsWith(QStringLiteral("Strumenti: Registratore video\nMisure generali: le ")));

        // the window's completeness rule, on the row as stored, names the same items
        const QVariantMap stored = storedRow(*dm, "select * from TRATTAMENTO where FINALITA starting with "
                                                  "'Videosorveglianza'");
        // The rule lists the missing items in a fixed order. For this row, the nature requires a
        // special-category condition, so that condition is listed too.
        QCOMPARE(
            ProcessingRegister::missingItems([&](const QString& column) { return stored.value(column); }),
            (QStringList{"Base giuridica", "Condizione per i dati particolari o giudiziari",
                         "Categorie di dati personali", "Categorie di destinatari",
                         "Termini di cancellazione"}));
    }

    // Every item filled: the register prints them as typed, the legal bases by their articles, and the dates
    // the database kept.
    void completeRowAsTyped()
    {
        // The legal bases are stored as short codes ('c' for art. 6 and 'h' for art. 9) and
        // printed as full article references with their wording; BASE_NOTE is added as a Note
        // line.
        run(*dm,
            "insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, STRUMENTI, "
            "CONCORRENTI_ID, BASE_GIURIDICA, BASE_PARTICOLARI, BASE_NOTE, CATEGORIE_DATI, DESTINATARI, "
            "TRASFERIMENTI, GARANZIE, TERMINI_CANCELLAZIONE) values (1, 'Sorveglianza sanitaria', "
            "'Dipendenti', 5, 203, 'PC-03', 202, 'c', 'h', 'D.Lgs. 81/2008', 'Giudizi di idoneità', "
            "'Medico competente', 'Svizzera', 'Decisione di adeguatezza', 'Durata del rapporto più 10 "
            "anni')");
        // The stored row is read back after the insert so the test can compare against the CREATO
        // and MODIFICATO values the database filled in itself.
        const QVariantMap stored =
            storedRow(*dm, "select * from TRATTAMENTO where FINALITA = 'Sorveglianza sanitaria'");
        const QStringList row = ProcessingRegister::build(*dm).sheets[0].rows.last();
        // A structure listed in CONCORRENTI_ID is added as a third line in column 0.
        QCOMPARE(row[0],
                 QStringLiteral("Sorveglianza sanitaria\nStruttura di riferimento: Ufficio personale\n"
                                "Altre strutture che concorrono: Amministrazione e contabilità"));
        QCOMPARE(row[1],
                 QStringLiteral(
                     "Base giuridica: art. 6, par. 1, lett. c) GDPR - adempimento di un obbligo legale del "
                     "titolare\nDati particolari o giudiziari: art. 9, par. 2, lett. h) GDPR - medicina "
                     "preventiva o del lavoro, diagnosi, assistenza o terapia sanitaria o sociale\n"
                     "Note: D.Lgs. 81/2008"));
        QCOMPARE(row[3],
                 QStringLiteral(
                     "Giudizi di idoneità\nNatura dei dati: Dati idonei a rivelare lo stato di salute"));
        QCOMPARE(row[4], QStringLiteral("Medico competente"));
        QCOMPARE(row[5], QStringLiteral("Svizzera\nGaranzie: Decisione di adeguatezza"));
        QCOMPARE(row[6], QStringLiteral("Durata del rapporto più 10 anni"));
        QVERIFY(!row.join(QLatin1Char(' ')).contains(kMissing));
        QVERIFY(stored.value("CREATO").toDateTime().isValid());
        // The printed dates are the stored timestamps formatted as dd/MM/yyyy hh:mm, so the
        // expected value comes from the stored row, not from the clock.
        QCOMPARE(row[8], stored.value("CREATO").toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        QCOMPARE(row[9],
                 stored.value("MODIFICATO").toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        QVERIFY(ProcessingRegister::missingItems([&](const QString& column) {
                    return stored.value(column);
                }).isEmpty());
    }

    // The titolare's contacts, the DPO, the representative and the joint controllers in the heading.
    void controllerHeading()
    {
        const QString missingContacts = QStringLiteral("Dati di contatto del titolare: da compilare");
        // With every contact and controller field null, each heading line prints a fixed wording:
        // the missing text for contacts, "non designato" for the DPO and "nessuno" for joint
        // controllers.
        run(*dm, "update ANAGRAFICA set EMAIL = null, PEC = null, TELEFONO = null, DPO_NOME = null, "
                 "DPO_CONTATTI = null, RAPPRESENTANTE = null, CONTITOLARI = null");
        QStringList heading = ProcessingRegister::build(*dm).heading;
        QVERIFY(heading.contains(missingContacts));
        QVERIFY(heading.contains(
            QStringLiteral("Responsabile della protezione dei dati (RPD/DPO): non designato")));
        QVERIFY(heading.contains(QStringLiteral("Contitolari del trattamento (art. 26 GDPR): nessuno")));
        // The doubled quote is the SQL escape for an apostrophe; the heading must show it as a
        // single one.
        run(*dm,
            "update ANAGRAFICA set EMAIL = 'privacy@esempio.invalid', PEC = 'ditta@pec.esempio.invalid', "
            "TELEFONO = '0422 000000', DPO_NOME = 'Avv. Neri Paola', DPO_CONTATTI = 'dpo@esempio.invalid', "
            "RAPPRESENTANTE = 'Nessuno: stabilimento nell''Unione', CONTITOLARI = 'Consorzio Ricambi "
            "Nordest'");
        // Building the register again reads the updated fields. Email, PEC and phone are joined
        // into one line, and the DPO name and contact are joined with " - ".
        heading = ProcessingRegister::build(*dm).heading;
        QVERIFY(heading.contains(
            QStringLiteral("Dati di contatto del titolare: e-mail privacy@esempio.invalid, PEC "
                           "ditta@pec.esempio.invalid, telefono 0422 000000")));
        QVERIFY(heading.contains(QStringLiteral(
            "Responsabile della protezione dei dati (RPD/DPO): Avv. Neri Paola - dpo@esempio.invalid")));
        QVERIFY(heading.contains(
            QStringLiteral("Rappresentante nell'Unione (art. 27 GDPR): Nessuno: stabilimento nell'Unione")));
        QVERIFY(heading.contains(
            QStringLiteral("Contitolari del trattamento (art. 26 GDPR): Consorzio Ricambi Nordest")));
    }

    // The breach register: one row per breach in order of discovery, the facts as typed and the 72-hour
    // term judged as the breach window judges it.
    void breachRegister()
    {
        // The sample breach is removed first, so the register holds only the two rows inserted
        // below.
        run(*dm, "delete from VIOLAZIONI");
        run(*dm,
            "insert into VIOLAZIONI (PROJECT_ID, DATA_VIOLAZIONE, DATA_SCOPERTA, DATA_NOTIFICA, "
            "RISERVATEZZA, "
            "INTEGRITA, DISPONIBILITA, DESCRIZIONE, CATEGORIE_INTERESSATI, NUM_INTERESSATI, "
            "CATEGORIE_REGISTRAZIONI, NUM_REGISTRAZIONI, CONSEGUENZE, MISURE, NOTIFICATA, MOTIVO_NOTIFICA, "
            "COMUNICATA, MOTIVO_COMUNICAZIONE) values (1, null, timestamp '2026-05-04 08:30', "
            "timestamp '2026-05-07 10:00', 1, 0, 1, 'Furto di un portatile non cifrato', 'Clienti', 250, "
            "'Anagrafiche e ordini', 1200, 'Possibile uso fraudolento dei dati', 'Cifratura dei portatili', "
            "1, 'Rischio per gli interessati', 0, null)");
        // This breach is inserted second but discovered earlier, so the register orders rows by
        // discovery time, not by insertion. Its null data-subject category prints as missing.
        run(*dm,
            "insert into VIOLAZIONI (PROJECT_ID, DATA_VIOLAZIONE, DATA_SCOPERTA, RISERVATEZZA, INTEGRITA, "
            "DISPONIBILITA, DESCRIZIONE, NOTIFICATA, MOTIVO_NOTIFICA, COMUNICATA, MOTIVO_COMUNICAZIONE) "
            "values "
            "(1, timestamp '2026-02-10 22:00', timestamp '2026-02-11 09:15', 0, 0, 1, 'Guasto del NAS, "
            "dati ripristinati dalla copia', 0, 'Dati cifrati e ripristinati: rischio improbabile', 0, "
            "'Nessun rischio elevato')");
        // A fixed `now` makes judging the term independent of the clock.
        const report::TableDocument document =
            BreachRegister::build(*dm, QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        QCOMPARE(document.title, QStringLiteral("Registro delle violazioni dei dati personali"));
        QCOMPARE(document.sheets.size(), 1);
        const QList<QStringList>& rows = document.sheets[0].rows;
        QCOMPARE(rows.size(), 2);
        // February's first
        QCOMPARE(rows[0][0], QStringLiteral("10/02/2026 22:00"));
        QCOMPARE(rows[0][2], QStringLiteral("perdita di disponibilità"));
        // With categories null and no count, column 4 is only the missing text, with no " - circa"
        // part.
        QCOMPARE(rows[0][4], kMissing);
        QCOMPARE(rows[0][8], QStringLiteral("No\nMotivo: Dati cifrati e ripristinati: rischio improbabile"));
        // A false flag with a reason makes the notification not required, and the term is still
        // shown: discovery at 09:15 plus 72 hours.
        QCOMPARE(rows[0][9], QStringLiteral("Notifica non dovuta (termine: 14/02/2026 09:15)"));
        QCOMPARE(rows[0][10], QStringLiteral("No\nMotivo: Nessun rischio elevato"));

        // With a null breach time, column 0 reads "non nota" instead of the missing text.
        QCOMPARE(rows[1][0], QStringLiteral("non nota"));
        QCOMPARE(rows[1][1], QStringLiteral("04/05/2026 08:30"));
        // The loss of confidentiality and the loss of availability are both set, so they are
        // joined with a comma in that order; integrity is 0 and is left out.
        QCOMPARE(rows[1][2], QStringLiteral("perdita di riservatezza, perdita di disponibilità"));
        QCOMPARE(rows[1][3], QStringLiteral("Furto di un portatile non cifrato"));
        // Category and count are joined with " - circa"; the same applies to records in column 5.
        QCOMPARE(rows[1][4], QStringLiteral("Clienti - circa 250"));
        QCOMPARE(rows[1][5], QStringLiteral("Anagrafiche e ordini - circa 1200"));
        QCOMPARE(rows[1][6], QStringLiteral("Possibile uso fraudolento dei dati"));
        QCOMPARE(rows[1][7], QStringLiteral("Cifratura dei portatili"));
        QCOMPARE(rows[1][8], QStringLiteral("Sì, il 07/05/2026 10:00\nMotivo: Rischio per gli interessati"));
        // 73 and a half hours after the discovery, and no reason given for the delay
        QCOMPARE(rows[1][9], QStringLiteral("Termine del 07/05/2026 08:30 superato senza motivo del ritardo\n"
                                            "Motivo del ritardo: da compilare"));
        // COMUNICATA 0 with a null reason prints "No" and asks for the reason.
        QCOMPARE(rows[1][10], QStringLiteral("No\nMotivo: da compilare"));

        // NUM_INTERESSATI = 250 selects only the May breach.
        run(*dm, "update VIOLAZIONI set MOTIVO_RITARDO = 'Attesa della perizia sul portatile' where "
                 "NUM_INTERESSATI = 250");
        // Built without a fixed `now`, since this breach was already notified and its term no
        // longer depends on the clock.
        const QStringList late = BreachRegister::build(*dm).sheets[0].rows[1];
        QCOMPARE(late[8], QStringLiteral("Sì, il 07/05/2026 10:00\nMotivo: Rischio per gli interessati\n"
                                         "Motivo del ritardo: Attesa della perizia sul portatile"));
        // Once the delay reason is filled in, it is added to column 8, and column 9 changes to the
        // justified-delay wording.
        QCOMPARE(late[9], QStringLiteral("Termine del 07/05/2026 08:30 superato, ritardo motivato"));
    }

    void missingItems_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("missing");
        // Every item the rule checks is filled here, with a transfer of "Nessuno" and no
        // safeguards, so the baseline has nothing missing; each row below changes only a few keys.
        const QVariantMap complete = {{"FINALITA", "Paghe"},
                                      {"INTERESSATI", "Dipendenti"},
                                      {"NATURA_ID", 3},
                                      {"BASE_GIURIDICA", "c"},
                                      {"CATEGORIE_DATI", "Anagrafici"},
                                      {"DESTINATARI", "Enti previdenziali"},
                                      {"TRASFERIMENTI", "Nessuno"},
                                      {"TERMINI_CANCELLAZIONE", "10 anni"}};
        // Copies the complete map and overwrites or adds the given keys; keys not given keep their
        // baseline values.
        const auto with = [&](const QVariantMap& changes) {
            QVariantMap out = complete;
            for (auto it = changes.begin(); it != changes.end(); ++it)
                out[it.key()] = it.value();
            return out;
        };
        QTest::addRow("complete") << complete << QStringList{};
        // A legal-basis code the rule does not accept is reported as missing, the same as an empty
        // one.
        QTest::addRow("basis not a letter of art. 6")
            << with({{"BASE_GIURIDICA", "g"}}) << QStringList{"Base giuridica"};
        QTest::addRow("health data without art. 9")
            << with({{"NATURA_ID", 5}}) << QStringList{"Condizione per i dati particolari o giudiziari"};
        QTest::addRow("health data with art. 9(2)(h)")
            << with({{"NATURA_ID", 5}, {"BASE_PARTICOLARI", "h"}}) << QStringList{};
        // For this nature, "10" is accepted as the special-category condition, the same as an art.
        // 9(2) letter for the health nature.
        QTest::addRow("judicial data under art. 10")
            << with({{"NATURA_ID", 4}, {"BASE_PARTICOLARI", "10"}}) << QStringList{};
        // Any transfer other than the baseline's "Nessuno" also requires GARANZIE.
        QTest::addRow("transfer without safeguards")
            << with({{"TRASFERIMENTI", "Stati Uniti"}}) << QStringList{"Garanzie dei trasferimenti"};
        QTest::addRow("transfer with safeguards")
            << with({{"TRASFERIMENTI", "Stati Uniti"}, {"GARANZIE", "Clausole contrattuali tipo"}})
            << QStringList{};
        // Whitespace-only text counts as empty.
        QTest::addRow("blank text is empty")
            << with({{"DESTINATARI", "   "}}) << QStringList{"Categorie di destinatari"};
    }
    void missingItems()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, missing);
        // A column not in the map gives an invalid QVariant, which the rule treats the same as
        // null.
        QCOMPARE(
            ProcessingRegister::missingItems([&](const QString& column) { return values.value(column); }),
            missing);
    }

    // The persons of role code 4 with their functions from the assignments; the measures of the five lists.
    void administratorsAndMeasures()
    {
        const report::TableDocument document = ProcessingRegister::build(*dm);
        const report::TableSheet& administrators = document.sheets[1];
        QCOMPARE(administrators.name, ProcessingRegister::administratorsSheet());
        // In the sample, exactly one person holds role code 4. Column 1 is the role and column 2
        // the person's areas from the assignments, joined with "; ".
        QCOMPARE(administrators.rows.size(), 1);
        QCOMPARE(administrators.rows[0][0], QStringLiteral("Sig. Dal Col Matteo"));
        QCOMPARE(administrators.rows[0][1], QStringLiteral("AMMINISTRATORE DELLA RETE"));
        QCOMPARE(administrators.rows[0][2],
                 QStringLiteral("Struttura: Sistemi informativi; Strumenti: SRV-01, apparati di rete; "
                                "Responsabilità: Amministratore della rete; Responsabilità aggiuntive: "
                                "Responsabile delle copie di sicurezza e delle prove di ripristino"));

        // a second administrator without any assignment
        run(*dm, "update FIGURE set INCARICO_ID = 53 where ID = 111");
        run(*dm, "delete from PERSONE where FIGURA_ID = 111");
        // After these two statements, the test expects two administrators, and the second has no
        // assignment, so column 2 is only the missing text.
        const report::TableSheet two = ProcessingRegister::build(*dm).sheets[1];
        QCOMPARE(two.rows.size(), 2);
        QCOMPARE(two.rows[1][0], QStringLiteral("Sig. Visentin Paolo"));
        QCOMPARE(two.rows[1][2], kMissing);

        const report::TableSheet& measures = document.sheets[2];
        const QList<db::Row> count = select(*dm, "select count(*) from MISURE_ELETTRONICHE");
        // The measures sheet has one row for each MISURE_ELETTRONICHE row.
        QCOMPARE(measures.rows.size(), count[0][0].toInt());
        QCOMPARE(measures.rows.first()[0], QStringLiteral("Contromisure di carattere fisico"));
        QCOMPARE(measures.rows.last()[0],
                 QStringLiteral("Regole per la gestione degli strumenti elettronici"));
    }

    // One letter per person above the titolare, in name order, from the letter of the person's role, the
    // names and areas of operation filled in and no placeholder left.
    void authorisationsPerRole()
    {
        int persons = 0;
        // prepare also reports, through the pointer, how many persons it made letters for.
        const report::PreparedReport prepared = Authorisations::prepare(*dm, &persons);
        // The expected recipients are project-1 people whose role code is above 1, ordered by
        // name; the letters must come in that same order.
        const QList<db::Row> staff =
            select(*dm, "select F.RAGSOC, I.PASS from FIGURE F join INCARICHI I on I.ID = F.INCARICO_ID "
                        "where F.PROJECT_ID = 1 and I.PASS > 1 order by F.RAGSOC");
        QCOMPARE(persons, staff.size());
        const QStringList letters = letterTexts(prepared);
        QCOMPARE(letters.size(), staff.size());
        // Codes 2 and 6 share one title. Each letter must contain the title for its recipient's
        // role code.
        const QHash<int, QString> titles = {{2, "DESIGNAZIONE DI SOGGETTO CON SPECIFICI COMPITI E FUNZIONI"},
                                            {3, "DESIGNAZIONE DEL REFERENTE PER LA SICUREZZA DEI DATI"},
                                            {4, "DESIGNAZIONE AD AMMINISTRATORE DI SISTEMA"},
                                            {5, "DESIGNAZIONE DEL CUSTODE DELLE CREDENZIALI"},
                                            {6, "DESIGNAZIONE DI SOGGETTO CON SPECIFICI COMPITI E FUNZIONI"},
                                            {7, "AUTORIZZAZIONE AL TRATTAMENTO DEI DATI PERSONALI"}};
        for (qsizetype i = 0; i < staff.size(); ++i) {
            const QString& letter = letters[i];
            const QString name = staff[i][0].toString();
            QVERIFY2(letter.contains(titles.value(staff[i][1].toInt())), qPrintable(name));
            QVERIFY2(letter.contains(QStringLiteral("Egr. Sig./Gent.ma Sig.ra ") + name),
                     qPrintable(letter.left(300)));
            QVERIFY(letter.contains(
                QStringLiteral("Il sottoscritto Dott. Sartorelli Guido, che agisce per conto di "
                               "Sartorelli Ferrandi Ricambi S.r.l.")));
            // Any '[' still in a letter is taken as a placeholder that was not filled in.
            QVERIFY2(!letter.contains(QLatin1Char('[')), qPrintable(letter));
        }
        // the administrator's letter lists his areas of operation
        const qsizetype admin = letters.indexOf(QRegularExpression(QStringLiteral("(?s).*Dal Col Matteo.*")));
        QVERIFY(admin >= 0);
        QVERIFY(letters[admin].contains(
            QStringLiteral("Struttura: Sistemi informativi; Strumenti: SRV-01, apparati di rete")));
        // The administrator's letter also contains his user identifier from FIGURE.
        QVERIFY(letters[admin].contains(QStringLiteral("codice identificativo personale mdalcol")));
    }

    void authorisationLetterByRole_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        // Codes 2 and 6 map to the same letter, as they share a title in authorisationsPerRole.
        QTest::addRow("2") << 2 << "dps/designazione_responsabile.rtf";
        QTest::addRow("3") << 3 << "dps/designazione_sicurezza.rtf";
        QTest::addRow("4") << 4 << "dps/designazione_amministratore.rtf";
        QTest::addRow("5") << 5 << "dps/designazione_custode.rtf";
        QTest::addRow("6") << 6 << "dps/designazione_responsabile.rtf";
        QTest::addRow("7") << 7 << "dps/autorizzazione_incaricato.rtf";
        // Codes without a letter of their own fall back to the designation with specific tasks.
        QTest::addRow("added role 8") << 8 << "dps/designazione_responsabile.rtf";
        QTest::addRow("added role 12") << 12 << "dps/designazione_responsabile.rtf";
    }
    void authorisationLetterByRole()
    {
        QFETCH(int, code);
        QFETCH(QString, file);
        QCOMPARE(Authorisations::letterFile(code), file);
        // Mapping to a file name is not enough: the file must also exist in the shipped set.
        QVERIFY(QFile::exists(ProgramFixture::shipped(file)));
    }

    // A person of a role the user added gets the designation with specific tasks; one without any
    // assignment has "da compilare" for the areas.
    void addedRoleWithoutAssignment()
    {
        // Role code 8 has no letter of its own, so this role uses the fallback letter.
        run(*dm, "insert into INCARICHI (ID, INCARICO, PASS) values (57, 'REFERENTE PRIVACY DI SEDE', 8)");
        // The name starting with "Aaa" sorts first, so its letter is letters[0]. PASSWORD is
        // double-quoted so it is read as a column name.
        run(*dm, "insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, "
                 "INCARICO_ID) values (1, 'aaa', 'x', 'Aaa Prima Persona', 'Belluno (BL)', date "
                 "'1999-01-31', 57)");
        const QStringList letters = letterTexts(Authorisations::prepare(*dm));
        QVERIFY(letters[0].contains(QStringLiteral("Egr. Sig./Gent.ma Sig.ra Aaa Prima Persona")));
        // The birth date is printed as dd/MM/yyyy after the birthplace.
        QVERIFY(letters[0].contains(QStringLiteral("nato/a a Belluno (BL) il 31/01/1999")));
        QVERIFY(
            letters[0].contains(QStringLiteral("DESIGNAZIONE DI SOGGETTO CON SPECIFICI COMPITI E FUNZIONI")));
        QVERIFY(letters[0].contains(QStringLiteral("nella funzione di REFERENTE PRIVACY DI SEDE")));
        // The person has no assignment, so the areas block is a line holding only the missing
        // text.
        QVERIFY(letters[0].contains(QStringLiteral("\nda compilare\n")));
    }

    // A file of the earlier schema, opened as tutelio-genera opens it (no update): the register with the
    // new items "da compilare", an empty breach register, no error.
    void earlierSchemaReadAsItIs()
    {
        TempDatabase legacy(ProgramFixture::legacyScriptWithAnOperation());
        TDMMain old;
        // Only the connection and Projects are opened here, not OpenDatabase, so the file keeps
        // its earlier schema and the builders have to cope with the columns it lacks.
        old.PrivDB.setDatabaseName(legacy.path);
        old.PrivDB.open();
        old.Projects.open();
        const report::TableDocument document = ProcessingRegister::build(old);
        QCOMPARE(document.sheets[0].rows.size(), 1);
        const QStringList& row = document.sheets[0].rows[0];
        QVERIFY(row[0].startsWith(QStringLiteral("Protocollo")));
        QCOMPARE(row[4], kMissing);
        // For a file of the earlier schema, the creation column is an empty string rather than the
        // missing text.
        QCOMPARE(row[8], QString()); // no creation date kept before the update
        QVERIFY(document.heading.contains(QStringLiteral("Dati di contatto del titolare: da compilare")));
        // A file of the earlier schema still gives one breach sheet, with no rows and no error.
        const report::TableDocument breaches = BreachRegister::build(old);
        QCOMPARE(breaches.sheets.size(), 1);
        QVERIFY(breaches.sheets[0].rows.isEmpty());
        old.CloseDatabase();
    }
};

QTEST_MAIN(TestGdprDocuments)
#include "TestGdprDocuments.moc"
