/*
 * Checks the shipped template, which composition relies on, as data. The embedded resource must
 * equal the source file and round-trip through RtfDocument, and the merge fields must come in a
 * fixed order. Each of the ten bookmarks must be empty and alone in its paragraph after a known
 * sentence, and the headings must follow the expected outline. The threat table, header, footer
 * and page fields must be present. initTestCase loads the resource once into m_document, and the
 * tests only read it; a test that must change it works on a reparsed copy.
 */
#include "compose/DpsComposer.h"
#include "core/Resources.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfTokenizer.h"

#include <QFile>
#include <QTest>

using namespace richtext;

namespace {

// Reads the source template directly and aborts the run if it is missing.
QByteArray sourceTemplate()
{
    QFile file(QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("template missing");
    return file.readAll();
}

// Tokenizes the RTF and counts control words equal to word, adding the comparison's true or false
// as 1 or 0.
int countWords(const QByteArray& rtf, QByteArrayView word)
{
    std::vector<RtfToken> tokens;
    RtfTokenizer::tokenize(rtf, tokens);
    int count = 0;
    for (const RtfToken& token : tokens)
        count += token.type == RtfToken::Type::ControlWord && token.word == word;
    return count;
}

// Returns the index of the first paragraph at or after from whose text starts with text, or -1
// when there is none.
int indexOfText(const QList<RtfParagraph>& paragraphs, const QString& text, int from = 0)
{
    for (int i = from; i < paragraphs.size(); ++i) {
        if (paragraphs[i].text.startsWith(text))
            return i;
    }
    return -1;
}

} // namespace

// The shipped template is data the composition relies on: its fields, bookmarks and static tables.
class TestDpsTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RtfDocument document;
        // If the load fails here, initTestCase fails and the later tests do not run against an
        // empty document.
        QVERIFY(DpsComposer::LoadDPSResource(QStringLiteral("DPS"), document));
        m_document = std::move(document);
    }

    void resourceIsTheSourceFileAndRoundTrips()
    {
        const QByteArray source = sourceTemplate();
        // value_or turns a missing resource into an empty array, so the comparison fails instead
        // of reading an empty optional.
        QCOMPARE(core::Resources::find("DOCUMENTS", "DPS").value_or(QByteArray()), source);
        // Serializing the parsed resource must give back the source byte for byte.
        QCOMPARE(m_document.toRtf(), source);
        QVERIFY(source.contains("\\ansicpg1252"));
        QVERIFY(source.contains("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb720"));
        QCOMPARE(countWords(source, "sect"), 12); // thirteen sections
        QCOMPARE(countWords(source, "page"), 6);
        RtfDocument missing;
        // An unknown resource name returns false and leaves the document empty.
        QVERIFY(!DpsComposer::LoadDPSResource(QStringLiteral("NONE"), missing));
        QVERIFY(missing.isEmpty());
    }

    void mergeFieldsInDocumentOrder()
    {
        QStringList names;
        for (const RtfMergeField& field : m_document.mergeFields()) {
            names << field.name();
            QCOMPARE(field.result(), field.name()); // each field shows its own name until merged
        }
        // The expected order includes ragsoc three times and titolare twice, which the composer
        // tests rely on when indexing fields.
        QCOMPARE(names, (QStringList{"emissione", "ragsoc", "ragsoc2", "indirizzo", "cap", "localita",
                                     "provincia", "ragsoc", "redattore", "redattorequalifica", "titolare",
                                     "titolare", "trattamento", "sicurezza", "amministratore",
                                     "custodepassword", "assistenza", "ragsoc"}));
    }

    void bookmarksAreEmptyAndAloneAfterTheirText_data()
    {
        QTest::addColumn<QString>("bookmark");
        QTest::addColumn<QString>("before");
        QTest::addRow("contromisure1") << "contromisure1"
                                       << "Contromisure di carattere fisico";
        QTest::addRow("contromisure2") << "contromisure2"
                                       << "Contromisure di carattere procedurale";
        QTest::addRow("tabella1") << "tabella1"
                                  << "Tabella 1 - Elenco dei trattamenti dei dati";
        QTest::addRow("tabella2") << "tabella2"
                                  << "Tabella 2 - Descrizione della struttura organizzativa";
        QTest::addRow("tabella3") << "tabella3"
                                  << "Tabella 3 - Elenco del personale incaricato del trattamento in ogni "
                                     "struttura e delle dotazioni informatiche.";
        QTest::addRow("tabella31") << "tabella31" << QString::fromUtf8("Tabella 1 - Connettività internet");
        QTest::addRow("tabella32") << "tabella32"
                                   << "Tabella 2 - Descrizione Personal Computer";
        QTest::addRow("misure1") << "misure1"
                                 << "Le misure di carattere elettronico/informatico adottate sono:";
        QTest::addRow("password") << "password"
                                  << "per la definizione/gestione della password devono";
        QTest::addRow("strumenti") << "strumenti"
                                   << "sono adottate le seguenti misure:";
    }

    void bookmarksAreEmptyAndAloneAfterTheirText()
    {
        QFETCH(QString, bookmark);
        QFETCH(QString, before);
        const RtfBookmark found = m_document.findBookmark(bookmark);
        QVERIFY(!found.isNull());
        QVERIFY(found.isEmpty());
        // The ten data rows are the template's only bookmarks.
        QCOMPARE(m_document.bookmarks().size(), 10);

        // Insert a marker list to find the bookmark's paragraph among the paragraphs.
        RtfDocument probe = RtfDocument::fromRtf(m_document.toRtf());
        QVERIFY(probe.insertBulletedParagraphs(bookmark, {"@@marker@@"}));
        const QList<RtfParagraph> paragraphs = probe.paragraphs();
        const int at = indexOfText(paragraphs, "@@marker@@");
        // at must be above 0 so that there is a paragraph before the marker to inspect.
        QVERIFY(at > 0);
        QCOMPARE(paragraphs[at].text, QStringLiteral("@@marker@@")); // alone in its paragraph
        int previous = at - 1;
        // Blank paragraphs between the sentence and the bookmark are skipped, and the search stops
        // at paragraph 0.
        while (previous > 0 && paragraphs[previous].text.trimmed().isEmpty())
            --previous;
        QVERIFY2(paragraphs[previous].text.contains(before), qPrintable(paragraphs[previous].text));
    }

    void outlineAndStaticTables()
    {
        const QList<RtfParagraph> paragraphs = m_document.paragraphs();
        int at = 0;
        // Each search starts just after the previous match, so the headings must appear in this
        // order. Matching uses startsWith, so prefixes cut short before a final letter still
        // match.
        for (const char* heading : {"CODICE DELLA PRIVACY",
                                    "DOCUMENTO PROGRAMMATICO SULLA SICUREZZA",
                                    "Data di emissione: ",
                                    "Premessa",
                                    "Normativa di riferimento",
                                    "Definizioni e responsabilit",
                                    "Titolare, responsabili, incaricati",
                                    "Analisi dei rischi",
                                    "Individuazione delle risorse da proteggere",
                                    "Individuazione delle minacce",
                                    "Individuazione delle vulnerabilit",
                                    "Individuazione delle contromisure",
                                    "Norme per il personale",
                                    "Incident response e ripristino",
                                    "Piano di formazione",
                                    "Aggiornamento del piano",
                                    "Il redattore del documento",
                                    "ALLEGATO 1",
                                    "ALLEGATO 2",
                                    "ALLEGATO 3",
                                    "Misure di carattere elettronico/informatico",
                                    "Regole per la gestione delle password",
                                    "Regole per la gestione di strumenti elettronico/informatico",
                                    "Regole di comportamento per minimizzare i rischi da virus",
                                    "Tabella 3 - Procedure di spegnimento",
                                    "ALLEGATO 4",
                                    "Oggetto e ambito di applicazione",
                                    "Sanzioni",
                                    "ALLEGATO 5",
                                    "ALLEGATO 6"}) {
            const int next = indexOfText(paragraphs, QString::fromUtf8(heading), at);
            QVERIFY2(next >= 0, heading);
            at = next + 1;
        }

        const QList<RtfTable> tables = m_document.tables();
        // The threat table is the one with four header cells whose first cell reads "Rischi".
        const auto threats = std::find_if(tables.begin(), tables.end(), [](const RtfTable& t) {
            return t.rows.front().cells.size() == 4 && t.rows.front().cells[0].text == "Rischi";
        });
        QVERIFY(threats != tables.end());
        // 46 rows are the header plus 45 threats.
        QCOMPARE(threats->rows.size(), 46);
        const QStringList header{"Rischi", "Deliberato", "Accidentale", "Ambientale"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(threats->rows.front().cells[c].text, header[c]);
        for (int r = 1; r < threats->rows.size(); ++r) {
            const auto& cells = threats->rows[r].cells;
            QVERIFY(!cells[0].text.isEmpty());
            // Every threat row marks at least one of the three kinds with an X.
            QVERIFY(cells[1].text == "X" || cells[2].text == "X" || cells[3].text == "X");
        }
        const int vulnerabilityTables =
            int(std::count_if(tables.begin(), tables.end(), [](const RtfTable& t) {
                // Three-column tables that start with a header row are counted as vulnerability
                // tables.
                return t.rows.front().cells.size() == 3 && t.rows.front().isHeader;
            }));
        QVERIFY(vulnerabilityTables >= 2);
    }

    void headerFooterAndFields()
    {
        const QByteArray rtf = m_document.toRtf();
        QVERIFY(rtf.contains("{\\header"));
        QVERIFY(rtf.contains("{\\footer"));
        QVERIFY(rtf.contains("Documento programmatico sulla sicurezza"));
        QVERIFY(rtf.contains(
            "ai sensi dell'art. 34 e regola 19 dell'Allegato B del Codice in materia di protezione "
            "dei dati personali"));
        QVERIFY(rtf.contains("Revisione 1/1"));
        // The space before PAGE keeps "fldinst NUMPAGES}" from counting as a PAGE field.
        QCOMPARE(rtf.count("fldinst PAGE}"), 1);
        QCOMPARE(rtf.count("fldinst NUMPAGES}"), 2);
        QCOMPARE(rtf.count("HYPERLINK"), 1);
        QVERIFY(m_document.plainText().contains("Il presente documento si compone di n. "));
    }

private:
    // Loaded once in initTestCase and shared by every test without being changed.
    RtfDocument m_document;
};

QTEST_GUILESS_MAIN(TestDpsTemplate)
#include "TestDpsTemplate.moc"
