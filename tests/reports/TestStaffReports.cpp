// The staff's reports over a real database file: which letter each person gets, in which order, with
// which conferring figure; the list of users and passwords; the errors an office meets.
#include "core/Error.h"
#include "data/TDMMain.h"
#include "report/ReportEngine.h"
#include "reports/StaffReports.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "support/ProgramFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <sys/stat.h>

namespace {

// Role keys of the shipped roles, by code (the titolare's is 50).
int roleId(int code)
{
    return 49 + code;
}

// Each letter file says which it is, and carries the placeholders in the forms users leave them in.
void writeLetters(const ProgramFixture& fixture)
{
    QDir(fixture.dir.path()).mkpath(QStringLiteral("dps"));
    for (const char* name : {"responsabile", "sicurezza", "amministratore", "custode", "incaricato"}) {
        QFile file(fixture.file(QStringLiteral("dps/%1_lettera.rtf").arg(QLatin1String(name))));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a letter");
        file.write(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard LETTERA-") + name +
                   " per [INCARICATO] da [titolare] di [DITTA], nato a [NASCITA] il [DataNascita]\\par}");
    }
}

// The text of every letter of a prepared report: the body cut where a page break starts a new part.
QStringList letters(const report::PreparedReport& prepared)
{
    QStringList out;
    for (QTextBlock b = prepared.rendering.body->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (text.contains(QLatin1String("LETTERA-")))
            out.append(text.mid(text.indexOf(QLatin1String("LETTERA-"))));
    }
    return out;
}

} // namespace

class TestStaffReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<TDMMain> dm;

    void addPerson(const QString& name, int code, const QDate& born = QDate(1980, 5, 17))
    {
        dm->Figure.append();
        dm->Figure.fieldByName(QStringLiteral("RAGSOC")).setAsString(name);
        dm->Figure.fieldByName(QStringLiteral("USERID"))
            .setAsString(name.left(3).toLower() + QLatin1String("01"));
        dm->Figure.fieldByName(QStringLiteral("PASSWORD")).setAsString(QStringLiteral("pw-") + name.left(2));
        dm->Figure.fieldByName(QStringLiteral("LUOGO_NASCITA")).setAsString(QStringLiteral("Padova"));
        dm->Figure.fieldByName(QStringLiteral("DATA_NASCITA")).setAsDate(born);
        dm->Figure.fieldByName(QStringLiteral("INCARICO_ID")).setAsInteger(roleId(code));
        dm->Figure.post();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<ProgramFixture>();
        fixture->writeFirstRunData();
        for (const char* layout : {"lettere.frf", "userlist.frf"})
            fixture->copyShipped(QString::fromLatin1(layout));
        writeLetters(*fixture);
        dm = std::make_unique<TDMMain>();
        QVERIFY2(dm->OpenDatabase(QStringLiteral("db/privacydb.fdb")), qPrintable(dm->lastError()));
        dm->Figure.open();
    }
    void cleanup()
    {
        dm.reset();
        fixture.reset();
    }

    void letterByRole_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("letter");
        QTest::addRow("2 responsabile") << 2 << "responsabile";
        QTest::addRow("3 sicurezza") << 3 << "sicurezza";
        QTest::addRow("4 amministratore") << 4 << "amministratore";
        QTest::addRow("5 custode") << 5 << "custode";
        QTest::addRow("6 assistenza") << 6 << "responsabile";
        QTest::addRow("7 incaricato") << 7 << "incaricato";
    }
    void letterByRole()
    {
        QFETCH(int, code);
        QFETCH(QString, letter);
        addPerson(QStringLiteral("Rossi Anna"), code);
        int persons = 0;
        const report::PreparedReport prepared = StaffReports::prepareLetters(*dm, &persons);
        QCOMPARE(persons, 1); // the titolare gets none
        const QStringList texts = letters(prepared);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(
            texts[0].startsWith(QLatin1String("LETTERA-") + letter + QLatin1String(" per Rossi Anna da ")),
            qPrintable(texts[0]));
        // the titolare of the first run confers it; the placeholders in other cases resolved alike
        QVERIFY2(texts[0].contains(QLatin1String("da Sig. Marco Bellin di")), qPrintable(texts[0]));
        QVERIFY2(texts[0].endsWith(QLatin1String("nato a Padova il 17/05/1980")), qPrintable(texts[0]));
    }

    void addedRoleGetsTheResponsabileLetter()
    {
        dm->Incarichi.open();
        dm->Incarichi.append();
        dm->Incarichi.fieldByName(QStringLiteral("INCARICO")).setAsString(QStringLiteral("ADDETTO ARCHIVIO"));
        dm->Incarichi.post();
        const int id = dm->Incarichi.fieldByName(QStringLiteral("ID")).asInteger();
        QCOMPARE(dm->Incarichi.fieldByName(QStringLiteral("PASS")).asInteger(), 8);
        addPerson(QStringLiteral("Verdi Luca"), 7);
        dm->Figure.edit();
        dm->Figure.fieldByName(QStringLiteral("INCARICO_ID")).setAsInteger(id);
        dm->Figure.post();
        const QStringList texts = letters(StaffReports::prepareLetters(*dm));
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts[0].startsWith(QLatin1String("LETTERA-responsabile per Verdi Luca")));
    }

    void namesInOrderAndNewPersonsIncluded()
    {
        addPerson(QStringLiteral("Zanetti Ugo"), 7);
        addPerson(QStringLiteral("Bianchi Eva"), 3);
        QStringList first = letters(StaffReports::prepareLetters(*dm));
        QCOMPARE(first.size(), 2);
        QVERIFY(first[0].contains(QLatin1String("Bianchi Eva")));
        QVERIFY(first[1].contains(QLatin1String("Zanetti Ugo")));
        // a person added between two prints has a letter in the second
        addPerson(QStringLiteral("Moro Ivo"), 5);
        const QStringList second = letters(StaffReports::prepareLetters(*dm));
        QCOMPARE(second.size(), 3);
        QVERIFY(second[1].contains(QLatin1String("Moro Ivo")));
    }

    void conferredByTheResponsabile()
    {
        addPerson(QStringLiteral("Neri Carla"), 2);
        addPerson(QStringLiteral("Gialli Piero"), 7);
        dm->UseResponsabile = true;
        const QStringList texts = letters(StaffReports::prepareLetters(*dm));
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains(QLatin1String("da Neri Carla di")), qPrintable(texts[0]));
        // nobody holds the responsabile's role: the letters say so instead of a name
        dm->Figure.first();
        while (dm->Figure.fieldByName(QStringLiteral("RAGSOC")).asString() != QLatin1String("Neri Carla"))
            dm->Figure.next();
        dm->Figure.edit();
        dm->Figure.fieldByName(QStringLiteral("INCARICO_ID")).setAsInteger(roleId(7));
        dm->Figure.post();
        const QStringList again = letters(StaffReports::prepareLetters(*dm));
        QVERIFY2(again[0].contains(QLatin1String("da figura non prevista di")), qPrintable(again[0]));
    }

    // The shipped letters end with the company's and the appointee's signatures side by side. With a
    // company name longer than a line, the tab that placed the second one ran past its stop and glued the
    // two ("... per veicoli industrialiPer accettazione"): each signature now wraps inside its own column,
    // kept on one page, in the pages, the RTF and the HTML alike.
    void signaturesKeepToTheirColumns_data()
    {
        QTest::addColumn<int>("code");
        QTest::addRow("responsabile") << 2;
        QTest::addRow("sicurezza") << 3;
        QTest::addRow("amministratore") << 4;
        QTest::addRow("custode") << 5;
        QTest::addRow("incaricato") << 7;
    }
    void signaturesKeepToTheirColumns()
    {
        QFETCH(int, code);
        for (int letterCode : {2, 3, 4, 5, 7})
            fixture->copyShipped(StaffReports::letterFile(letterCode));
        dm->Anagrafica.edit(); // the first company row: an insert
        const QList<std::pair<const char*, QVariant>> company = {
            {"RAGSOC", "Officina Meccanica Fratelli Sartorelli e Ferrandi di Bassano del Grappa"},
            {"RAGSOC2", "Ricambi, accessori e assistenza per veicoli industriali S.r.l."},
            {"INDIRIZZO", "Via Roma 1"},
            {"LOCALITA", "Bassano del Grappa"},
            {"CAP", "36061"},
            {"PROVINCIA", "VI"},
            {"ANNO_DPS", "2026"},
            {"EMISSIONE", QDate(2026, 3, 31)}};
        for (const auto& [name, value] : company)
            dm->Anagrafica.fieldByName(QLatin1String(name)).setValue(value);
        dm->Anagrafica.post();
        const QString ditta = dm->GetRagioneSociale();
        addPerson(QStringLiteral("Rossi Anna Maria"), code);

        report::PreparedReport prepared = StaffReports::prepareLetters(*dm);
        const richtext::RtfPagedLayout pages(std::move(prepared.rendering));
        QTextDocument& body = *pages.body();
        QTextBlock forCompany, forAcceptance, appointee;
        for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
            if (b.text().contains(QLatin1String("Per ") + ditta))
                forCompany = b;
            if (b.text().contains(QLatin1String("Per accettazione")))
                forAcceptance = b;
            if (b.text() == QLatin1String("Rossi Anna Maria"))
                appointee = b;
        }
        QVERIFY(forCompany.isValid() && forAcceptance.isValid());
        QVERIFY2(forCompany != forAcceptance, qPrintable(forCompany.text()));
        QVERIFY(appointee.isValid()); // a paragraph of its own

        // one table, the company's signature in the left column, the appointee's in the right
        QTextTable* table = QTextCursor(forCompany).currentTable();
        QVERIFY(table);
        QCOMPARE(QTextCursor(forAcceptance).currentTable(), table);
        QCOMPARE(QTextCursor(appointee).currentTable(), table);
        QCOMPARE(table->cellAt(forCompany.position()).column(), 0);
        QCOMPARE(table->cellAt(forAcceptance.position()).column(), 1);
        QCOMPARE(table->cellAt(appointee.position()).column(), 1);
        QCOMPARE(table->cellAt(forAcceptance.position()).row(), table->cellAt(forCompany.position()).row());
        QVERIFY(table->format().border() == 0);

        // the name wraps within the left half of the text; the other signature stays in the right half
        QAbstractTextDocumentLayout* layout = body.documentLayout();
        const qreal middle = body.documentMargin() + pages.bodyArea().width() / 2;
        const QRectF left = layout->blockBoundingRect(forCompany);
        QVERIFY2(forCompany.layout()->lineCount() >= 2, qPrintable(forCompany.text()));
        for (int i = 0; i < forCompany.layout()->lineCount(); ++i) {
            const QTextLine line = forCompany.layout()->lineAt(i);
            QVERIFY(left.left() + line.x() + line.naturalTextWidth() <= middle);
        }
        const QRectF right = layout->blockBoundingRect(forAcceptance);
        QCOMPARE(forAcceptance.layout()->lineCount(), 1);
        QVERIFY(right.left() + forAcceptance.layout()->lineAt(0).x() >= middle);
        // the headings, the lines and the names on one page
        QCOMPARE(pages.pageOfBody(layout->blockBoundingRect(appointee).bottom() - 1),
                 pages.pageOfBody(left.top() + 1));

        // the copies: the RTF holds the same table, the HTML a table cell for each signature
        const QList<richtext::RtfTable> tables = richtext::RtfDocument::fromRtf(prepared.toRtf()).tables();
        QVERIFY(!tables.isEmpty());
        const richtext::RtfTable& signatures = tables.back();
        QCOMPARE(signatures.rows.size(), 3);
        QCOMPARE(signatures.rows[0].cells.size(), 2);
        QCOMPARE(signatures.rows[0].cells[0].text, QLatin1String("Per ") + ditta);
        QCOMPARE(signatures.rows[0].cells[1].text, QStringLiteral("Per accettazione"));
        QCOMPARE(signatures.rows[2].cells[1].text, QStringLiteral("Rossi Anna Maria"));
        QVERIFY(!signatures.rows[0].cells[0].top.isSet() && !signatures.rows[0].cells[0].rightBorder.isSet());
        QStringList htmlCells;
        static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        for (auto it = cell.globalMatch(prepared.toHtml()); it.hasNext();)
            htmlCells.append(it.next().captured(1).remove(tag).simplified());
        QVERIFY2(htmlCells.contains(QLatin1String("Per ") + ditta), qPrintable(htmlCells.join(u'|')));
        QVERIFY2(htmlCells.contains(QStringLiteral("Per accettazione")), qPrintable(htmlCells.join(u'|')));
    }

    // The signatures never part across a page: the lines and names stay with their headings, and the
    // "Luogo e data" line and the declaration before it go with them, wherever the letter's text puts them.
    // A paragraph of filler at a time moves the block down over a whole page's foot.
    void signaturesStayOnOnePage()
    {
        QFile shipped(ProgramFixture::shipped(StaffReports::letterFile(7)));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray letter = shipped.readAll();
        const qsizetype place = letter.indexOf("\\pard\\plain\\widctlpar\\keepn\\ql\\sb360");
        QVERIFY(place > 0);
        addPerson(QStringLiteral("Rossi Anna Maria"), 7);
        QSet<int> pagesSeen;
        for (int fillers = 0; fillers < 45; ++fillers) {
            QFile file(fixture->file(StaffReports::letterFile(7)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(letter).insert(
                place, QByteArray("\\pard\\plain\\f0\\fs22 Riempitivo\\par\r\n").repeated(fillers)));
            file.close();
            report::PreparedReport prepared = StaffReports::prepareLetters(*dm);
            const richtext::RtfPagedLayout pages(std::move(prepared.rendering));
            QTextDocument& body = *pages.body();
            QSet<int> signaturePages;
            for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
                if (QTextCursor(b).currentTable() || b.text().startsWith(QLatin1String("Luogo e data"))) {
                    const qreal top = body.documentLayout()->blockBoundingRect(b).top();
                    for (int i = 0; i < b.layout()->lineCount(); ++i) {
                        const QTextLine line = b.layout()->lineAt(i);
                        signaturePages << pages.pageOfBody(top + line.y() + line.height() / 2);
                    }
                }
            }
            QVERIFY2(signaturePages.size() == 1, qPrintable(QStringLiteral("%1 righe in più").arg(fillers)));
            // the letter ends with its signatures: no page after them
            QVERIFY2(pages.pageCount() == *signaturePages.begin() + 1,
                     qPrintable(QStringLiteral("%1 righe in più").arg(fillers)));
            pagesSeen += signaturePages;
        }
        QVERIFY(pagesSeen.size() > 1); // the block did reach the next page
    }

    // A layout or letter that is missing or not a file (a link to /dev/zero, a pipe nobody writes to) is
    // named with the reason; the latter two are not read at all, neither without end nor blocking.
    void unreadableFilesNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("replacement"); // "" to remove the file, "pipe", or a link's target
        QTest::addColumn<QString>("reason");
        QTest::addRow("layout missing") << "lettere.frf"
                                        << ""
                                        << "il file non esiste";
        QTest::addRow("letter missing") << "dps/custode_lettera.rtf"
                                        << ""
                                        << "il file non esiste";
        QTest::addRow("layout linked to /dev/zero") << "lettere.frf"
                                                    << "/dev/zero"
                                                    << "è un dispositivo, non un file";
        QTest::addRow("letter linked to /dev/zero") << "dps/custode_lettera.rtf"
                                                    << "/dev/zero"
                                                    << "è un dispositivo, non un file";
        QTest::addRow("layout a pipe") << "lettere.frf"
                                       << "pipe"
                                       << "è una pipe, non un file";
        QTest::addRow("letter a pipe") << "dps/custode_lettera.rtf"
                                       << "pipe"
                                       << "è una pipe, non un file";
    }
    void unreadableFilesNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, replacement);
        QFETCH(QString, reason);
        addPerson(QStringLiteral("Rossi Anna"), 5);
        const QString path = fixture->file(file);
        QVERIFY(QFile::remove(path));
        if (replacement == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (!replacement.isEmpty())
            QVERIFY(QFile::link(replacement, path));
        try {
            StaffReports::prepareLetters(*dm);
            QFAIL("an unreadable file must be an error");
        } catch (const core::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"%1\": %2").arg(path, reason)),
                     qPrintable(e.message()));
        }
    }

    void passwordList()
    {
        addPerson(QStringLiteral("Zanetti Ugo"), 7);
        addPerson(QStringLiteral("Bianchi Eva"), 3);
        const report::PreparedReport prepared = StaffReports::preparePasswordList(*dm);
        const QString text = prepared.rendering.body->toPlainText();
        // everyone, the titolare included, in the order the database gives them (not by name)
        const qsizetype titolare = text.indexOf(QLatin1String("Sig. Marco Bellin"));
        const qsizetype zanetti = text.indexOf(QLatin1String("Zanetti Ugo"));
        const qsizetype bianchi = text.indexOf(QLatin1String("Bianchi Eva"));
        QVERIFY(titolare >= 0 && zanetti > titolare && bianchi > zanetti);
        for (const char* shown : {"mbellin", "s3greta!", "zan01", "pw-Za", "bia01", "pw-Bi",
                                  "RESPONSABILE DELLA SICUREZZA INFORMATICA", "INCARICATO DEL TRATTAMENTO"})
            QVERIFY2(text.contains(QLatin1String(shown)), shown);
        QVERIFY(prepared.toHtml().contains(QLatin1String("<table")));
    }

    // User names and passwords in a monospaced face, where l, I and 1 or O and 0 cannot be mistaken; the
    // rest sans-serif; every shipped role's name on one line of its column, the table within the page.
    void passwordListFacesAndWidths()
    {
        fixture->copyShipped(QStringLiteral("userlist.frf"));
        for (int code = 2; code <= 7; ++code)
            addPerson(QStringLiteral("Persona Numero %1 Con Un Nome Lungo").arg(code), code);
        dm->Figure.edit();
        dm->Figure.fieldByName(QStringLiteral("PASSWORD")).setAsString(QStringLiteral("Il1O0lI1o0O"));
        dm->Figure.post();
        const report::PreparedReport prepared = StaffReports::preparePasswordList(*dm);
        QTextDocument& body = *prepared.rendering.body;
        QTextTable* table = body.rootFrame()->childFrames().isEmpty()
                                ? nullptr
                                : qobject_cast<QTextTable*>(body.rootFrame()->childFrames().front());
        QVERIFY(table);
        QCOMPARE(table->rows(), 8);
        QCOMPARE(table->columns(), 4);
        QAbstractTextDocumentLayout* layout = body.documentLayout();
        QVERIFY(layout->frameBoundingRect(table).width() <= body.pageSize().width());

        const QString serif = QFontInfo(QFont(QStringLiteral("Times New Roman"))).family();
        const auto faceOf = [](const QTextCharFormat& format) { return QFontInfo(format.font()); };
        QVERIFY(!faceOf(body.begin().charFormat()).fixedPitch());
        QVERIFY(faceOf(body.begin().charFormat()).family() != serif);
        QStringList roles;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < 4; ++c) {
                const QTextBlock block = table->cellAt(r, c).firstCursorPosition().block();
                QTextCursor inside(block);
                inside.movePosition(QTextCursor::NextCharacter);
                const QFontInfo face = faceOf(inside.charFormat());
                const bool credentials = r > 0 && c >= 2;
                QVERIFY2(face.fixedPitch() == credentials, qPrintable(block.text()));
                if (!credentials)
                    QVERIFY2(face.family() != serif, qPrintable(block.text()));
                if (r > 0 && c == 1) {
                    layout->blockBoundingRect(block);
                    QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
                    roles.append(block.text());
                }
            }
        }
        // the longest shipped role among them
        QVERIFY(roles.contains(QStringLiteral("INCARICATO ASSISTENZA E MANUTENZIONE STRUMENTI ELETTRONICI")));
        QVERIFY(body.toPlainText().contains(QStringLiteral("Il1O0lI1o0O")));
    }

    void passwordListPostsThePendingPerson()
    {
        dm->Figure.append();
        dm->Figure.fieldByName(QStringLiteral("RAGSOC")).setAsString(QStringLiteral("Nuovo Dino"));
        dm->Figure.fieldByName(QStringLiteral("USERID")).setAsString(QStringLiteral("dnuovo"));
        dm->Figure.fieldByName(QStringLiteral("PASSWORD")).setAsString(QStringLiteral("segreta9"));
        dm->Figure.fieldByName(QStringLiteral("LUOGO_NASCITA")).setAsString(QStringLiteral("Roma"));
        dm->Figure.fieldByName(QStringLiteral("DATA_NASCITA")).setAsDate(QDate(1990, 1, 2));
        dm->Figure.fieldByName(QStringLiteral("INCARICO_ID")).setAsInteger(roleId(7));
        const report::PreparedReport prepared = StaffReports::preparePasswordList(*dm);
        QCOMPARE(dm->Figure.state(), db::Dataset::Browse);
        QVERIFY(prepared.rendering.body->toPlainText().contains(QLatin1String("dnuovo")));
    }

    void passwordListOfNobodyIsAnError()
    {
        dm->Figure.close();
        try {
            StaffReports::preparePasswordList(*dm);
            QFAIL("an empty list must be an error");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(), StaffReports::noStaffMessage());
            QVERIFY(e.message().contains(QLatin1String("\"Pesonale Incaricato\"")));
        }
    }
};

QTEST_MAIN(TestStaffReports)
#include "TestStaffReports.moc"
