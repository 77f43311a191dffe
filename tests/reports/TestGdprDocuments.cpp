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

const QString& kMissing = TableDocumentExport::missingText();

QList<db::Row> select(TDMMain& dm, const QString& sql)
{
    db::Query query(&dm.DefTR);
    query.setSql(sql);
    query.execute();
    return query.rows();
}

void run(TDMMain& dm, const QString& sql)
{
    db::Query query(&dm.DefTR);
    query.setSql(sql);
    query.execute();
}

// The letters of a prepared report, each as its text from the page break that starts it.
QStringList letterTexts(const report::PreparedReport& prepared)
{
    QStringList out;
    for (QTextBlock b = prepared.rendering.body->begin(); b.isValid(); b = b.next()) {
        const bool starts = b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        if (out.isEmpty() || starts)
            out.append(QString());
        out.last() += b.text() + QLatin1Char('\n');
    }
    return out;
}

} // namespace

class TestGdprDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<TDMMain> dm;

private slots:
    void init()
    {
        fixture = std::make_unique<ProgramFixture>();
        fixture->writeFirstRunData(QStringLiteral("True"));
        fixture->copyShipped(QStringLiteral("autorizzazioni.frf"));
        QDir(fixture->dir.path()).mkpath(QStringLiteral("dps"));
        for (const char* letter : {"autorizzazione_incaricato", "designazione_amministratore",
                                   "designazione_responsabile", "designazione_sicurezza", "designazione_custode"})
            fixture->copyShipped(QStringLiteral("dps/%1.rtf").arg(QLatin1String(letter)));
        dm = std::make_unique<TDMMain>();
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
        const QList<db::Row> operations = select(
            *dm, "select T.FINALITA, T.INTERESSATI, T.STRUMENTI, T.UBICAZIONEFISICA, N.NATURA, S.STRUTTURA "
                 "from TRATTAMENTO T join NATURA_DATI N on N.ID = T.NATURA_ID "
                 "join STRUTTURE S on S.ID = T.STRUTTURA_ID where T.PROJECT_ID = 1 order by T.ID");
        QVERIFY(operations.size() >= 5);
        const report::TableDocument document = ProcessingRegister::build(*dm);
        QCOMPARE(document.title, QStringLiteral("Registro delle attività di trattamento"));
        QCOMPARE(document.sheets.size(), 3);
        const report::TableSheet& sheet = document.sheets[0];
        QCOMPARE(sheet.name, ProcessingRegister::registerSheet());
        QCOMPARE(sheet.columns.size(), 10);
        QCOMPARE(sheet.rows.size(), operations.size());
        for (qsizetype r = 0; r < operations.size(); ++r) {
            const QStringList& row = sheet.rows[r];
            const db::Row& op = operations[r];
            QCOMPARE(row.size(), sheet.columns.size());
            QVERIFY(row[0].startsWith(op[0].toString() + QStringLiteral("\nStruttura di riferimento: ") +
                                      op[5].toString()));
            QCOMPARE(row[2], op[1].toString());
            QVERIFY(row[3].endsWith(QStringLiteral("Natura dei dati: ") + op[4].toString()));
            QVERIFY(row[7].startsWith(QStringLiteral("Strumenti: ") + op[2].toString()));
            QVERIFY(row[7].contains(QStringLiteral("Ubicazione fisica: ") + op[3].toString()));
        }
        // the heading names the titolare with its address and legal representative
        QVERIFY(document.heading.contains(
            QStringLiteral("Titolare del trattamento: Sartorelli Ferrandi Ricambi S.r.l. Ricambi e accessori per "
                           "veicoli industriali - Via dell'Artigianato, 14, 31050 Ponzano Veneto (TV)")));
        QVERIFY(document.heading.contains(QStringLiteral("Legale rappresentante: Dott. Sartorelli Guido")));
    }

    // A row typed with only what the page of 2003 asks: every art. 30 item it lacks reads "da compilare",
    // and the window's completeness rule names the same items.
    void incompleteRowPrintsToBeFilled()
    {
        run(*dm, "insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, "
                 "STRUMENTI, CONCORRENTI_ID) values (1, 'Videosorveglianza del magazzino', 'Dipendenti e "
                 "visitatori', 4, 205, 'Registratore video', 205)");
        const report::TableSheet sheet = ProcessingRegister::build(*dm).sheets[0];
        const QStringList& row = sheet.rows.last();
        QCOMPARE(row[0], QStringLiteral("Videosorveglianza del magazzino\nStruttura di riferimento: Sistemi informativi"));
        QCOMPARE(row[1], QStringLiteral("Base giuridica: da compilare\nDati particolari o giudiziari: da compilare"));
        QCOMPARE(row[2], QStringLiteral("Dipendenti e visitatori"));
        QCOMPARE(row[3], kMissing + QStringLiteral("\nNatura dei dati: Dati sensibili o giudiziari"));
        QCOMPARE(row[4], kMissing);
        QCOMPARE(row[5], kMissing);
        QCOMPARE(row[6], kMissing);
        QVERIFY(row[7].startsWith(QStringLiteral("Strumenti: Registratore video\nMisure generali: le ")));

        const QList<db::Row> stored = select(*dm, "select NATURA_ID, FINALITA, INTERESSATI from TRATTAMENTO "
                                                  "where FINALITA starting with 'Videosorveglianza'");
        const QStringList missing = ProcessingRegister::missingItems([&](const QString& column) -> QVariant {
            if (column == QLatin1String("NATURA_ID"))
                return stored[0][0];
            if (column == QLatin1String("FINALITA"))
                return stored[0][1];
            if (column == QLatin1String("INTERESSATI"))
                return stored[0][2];
            return {};
        });
        QCOMPARE(missing, (QStringList{"Base giuridica", "Condizione per i dati particolari o giudiziari",
                                       "Categorie di dati personali", "Categorie di destinatari",
                                       "Trasferimenti verso paesi terzi", "Termini di cancellazione"}));
    }

    void missingItems_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("missing");
        const QVariantMap complete = {{"FINALITA", "Paghe"},         {"INTERESSATI", "Dipendenti"},
                                      {"NATURA_ID", 3},              {"BASE_GIURIDICA", "c"},
                                      {"CATEGORIE_DATI", "Anagrafici"}, {"DESTINATARI", "Enti previdenziali"},
                                      {"TRASFERIMENTI", "Nessuno"},  {"TERMINI_CANCELLAZIONE", "10 anni"}};
        const auto with = [&](const QVariantMap& changes) {
            QVariantMap out = complete;
            for (auto it = changes.begin(); it != changes.end(); ++it)
                out[it.key()] = it.value();
            return out;
        };
        QTest::addRow("complete") << complete << QStringList{};
        QTest::addRow("basis not a letter of art. 6") << with({{"BASE_GIURIDICA", "g"}}) << QStringList{"Base giuridica"};
        QTest::addRow("health data without art. 9")
            << with({{"NATURA_ID", 5}}) << QStringList{"Condizione per i dati particolari o giudiziari"};
        QTest::addRow("health data with art. 9(2)(h)") << with({{"NATURA_ID", 5}, {"BASE_PARTICOLARI", "h"}})
                                                        << QStringList{};
        QTest::addRow("judicial data under art. 10") << with({{"NATURA_ID", 4}, {"BASE_PARTICOLARI", "10"}})
                                                      << QStringList{};
        QTest::addRow("transfer without safeguards")
            << with({{"TRASFERIMENTI", "Stati Uniti"}}) << QStringList{"Garanzie dei trasferimenti"};
        QTest::addRow("transfer with safeguards")
            << with({{"TRASFERIMENTI", "Stati Uniti"}, {"GARANZIE", "Clausole contrattuali tipo"}}) << QStringList{};
        QTest::addRow("blank text is empty") << with({{"DESTINATARI", "   "}}) << QStringList{"Categorie di destinatari"};
    }
    void missingItems()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, missing);
        QCOMPARE(ProcessingRegister::missingItems([&](const QString& column) { return values.value(column); }),
                 missing);
    }

    // The persons of role code 4 with their functions from the assignments; the measures of the five lists.
    void administratorsAndMeasures()
    {
        const report::TableDocument document = ProcessingRegister::build(*dm);
        const report::TableSheet& administrators = document.sheets[1];
        QCOMPARE(administrators.name, ProcessingRegister::administratorsSheet());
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
        const report::TableSheet two = ProcessingRegister::build(*dm).sheets[1];
        QCOMPARE(two.rows.size(), 2);
        QCOMPARE(two.rows[1][0], QStringLiteral("Sig. Visentin Paolo"));
        QCOMPARE(two.rows[1][2], kMissing);

        const report::TableSheet& measures = document.sheets[2];
        const QList<db::Row> count = select(*dm, "select count(*) from MISURE_ELETTRONICHE");
        QCOMPARE(measures.rows.size(), count[0][0].toInt());
        QCOMPARE(measures.rows.first()[0], QStringLiteral("Contromisure di carattere fisico"));
        QCOMPARE(measures.rows.last()[0], QStringLiteral("Regole per la gestione degli strumenti elettronici"));
    }

    // One letter per person above the titolare, in name order, from the letter of the person's role, the
    // names and areas of operation filled in and no placeholder left.
    void authorisationsPerRole()
    {
        int persons = 0;
        const report::PreparedReport prepared = Authorisations::prepare(*dm, &persons);
        const QList<db::Row> staff =
            select(*dm, "select F.RAGSOC, I.PASS from FIGURE F join INCARICHI I on I.ID = F.INCARICO_ID "
                        "where F.PROJECT_ID = 1 and I.PASS > 1 order by F.RAGSOC");
        QCOMPARE(persons, staff.size());
        const QStringList letters = letterTexts(prepared);
        QCOMPARE(letters.size(), staff.size());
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
            QVERIFY2(letter.contains(QStringLiteral("Egr. Sig./Gent.ma Sig.ra ") + name), qPrintable(letter.left(300)));
            QVERIFY(letter.contains(QStringLiteral("Il sottoscritto Dott. Sartorelli Guido, che agisce per conto di "
                                                   "Sartorelli Ferrandi Ricambi S.r.l.")));
            QVERIFY2(!letter.contains(QLatin1Char('[')), qPrintable(letter));
        }
        // the administrator's letter lists his areas of operation
        const qsizetype admin = letters.indexOf(QRegularExpression(QStringLiteral("(?s).*Dal Col Matteo.*")));
        QVERIFY(admin >= 0);
        QVERIFY(letters[admin].contains(QStringLiteral("Struttura: Sistemi informativi; Strumenti: SRV-01, apparati di rete")));
        QVERIFY(letters[admin].contains(QStringLiteral("codice identificativo personale mdalcol")));
    }

    void authorisationLetterByRole_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::addRow("2") << 2 << "dps/designazione_responsabile.rtf";
        QTest::addRow("3") << 3 << "dps/designazione_sicurezza.rtf";
        QTest::addRow("4") << 4 << "dps/designazione_amministratore.rtf";
        QTest::addRow("5") << 5 << "dps/designazione_custode.rtf";
        QTest::addRow("6") << 6 << "dps/designazione_responsabile.rtf";
        QTest::addRow("7") << 7 << "dps/autorizzazione_incaricato.rtf";
        QTest::addRow("added role 8") << 8 << "dps/designazione_responsabile.rtf";
        QTest::addRow("added role 12") << 12 << "dps/designazione_responsabile.rtf";
    }
    void authorisationLetterByRole()
    {
        QFETCH(int, code);
        QFETCH(QString, file);
        QCOMPARE(Authorisations::letterFile(code), file);
        QVERIFY(QFile::exists(ProgramFixture::shipped(file)));
    }

    // A person of a role the user added gets the designation with specific tasks; one without any
    // assignment has "da compilare" for the areas.
    void addedRoleWithoutAssignment()
    {
        run(*dm, "insert into INCARICHI (ID, INCARICO, PASS) values (57, 'REFERENTE PRIVACY DI SEDE', 8)");
        run(*dm, "insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, "
                 "INCARICO_ID) values (1, 'aaa', 'x', 'Aaa Prima Persona', 'Belluno (BL)', date '1999-01-31', 57)");
        const QStringList letters = letterTexts(Authorisations::prepare(*dm));
        QVERIFY(letters[0].contains(QStringLiteral("Egr. Sig./Gent.ma Sig.ra Aaa Prima Persona")));
        QVERIFY(letters[0].contains(QStringLiteral("nato/a a Belluno (BL) il 31/01/1999")));
        QVERIFY(letters[0].contains(QStringLiteral("DESIGNAZIONE DI SOGGETTO CON SPECIFICI COMPITI E FUNZIONI")));
        QVERIFY(letters[0].contains(QStringLiteral("nella funzione di REFERENTE PRIVACY DI SEDE")));
        QVERIFY(letters[0].contains(QStringLiteral("\nda compilare\n")));
    }

    // A file of the earlier schema, opened as tutelio-genera opens it (no update): the register with the
    // new items "da compilare", an empty breach register, no error.
    void earlierSchemaReadAsItIs()
    {
        TempDatabase legacy(ProgramFixture::legacyScript() + QStringLiteral(
            "\nINSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA) VALUES (900, 1, 'Segreteria');\n"
            "INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, STRUMENTI, "
            "CONCORRENTI_ID) VALUES (901, 1, 'Protocollo', 'Corrispondenti', 2, 900, 'PC-01', 900);\nCOMMIT;\n"));
        TDMMain old;
        old.PrivDB.setDatabaseName(legacy.path);
        old.PrivDB.open();
        old.Projects.open();
        const report::TableDocument document = ProcessingRegister::build(old);
        QCOMPARE(document.sheets[0].rows.size(), 1);
        const QStringList& row = document.sheets[0].rows[0];
        QVERIFY(row[0].startsWith(QStringLiteral("Protocollo")));
        QCOMPARE(row[4], kMissing);
        QCOMPARE(row[8], QString()); // no creation date kept before the update
        QVERIFY(document.heading.contains(QStringLiteral("Dati di contatto del titolare: da compilare")));
        const report::TableDocument breaches = BreachRegister::build(old);
        QCOMPARE(breaches.sheets.size(), 1);
        QVERIFY(breaches.sheets[0].rows.isEmpty());
        old.CloseDatabase();
    }
};

QTEST_MAIN(TestGdprDocuments)
#include "TestGdprDocuments.moc"
