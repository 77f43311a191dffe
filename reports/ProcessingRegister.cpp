/*
 * Builds the register of processing activities and the shared pieces other reports reuse. build
 * reads the project's processing rows, the measure list and the system administrators, and returns
 * three sheets under a heading. controllerHeading gives the controller lines that the breach
 * register also uses. article6 and specialCategories turn stored letter codes into legal wording.
 * missingItems applies the completeness rules that build reflects with missingText.
 * functionsByPerson groups task-page assignments by person for the authorisation letters.
 */
#include "ProcessingRegister.h"

#include "RegisterRows.h"
#include "TableDocumentExport.h"
#include "data/TDMMain.h"
#include "db/Query.h"

#include <QDateTime>

namespace {

// Kinds of measure (MISURE_ELETTRONICHE.TIPO) with the names the DPS gives their lists, in its order.
constexpr const char* kMeasureKinds[][2] = {
    {"CONTROMISUREFISICO", "Contromisure di carattere fisico"},
    {"CONTROMISUREPROCEDURE", "Contromisure di carattere procedurale"},
    {"ELETTRONICA", "Misure di carattere elettronico/informatico"},
    {"PASSWORD", "Regole per la gestione delle password"},
    {"STRUMENTI", "Regole per la gestione degli strumenti elettronici"},
};

// The items of art. 30(1) the register asks of every row, by TRATTAMENTO column and column title.
const QString kPurpose = QStringLiteral("Finalità del trattamento");
// These strings are both build's column titles and the item names missingItems returns, so
// renaming one changes both.
const QString kLegalBasis = QStringLiteral("Base giuridica");
const QString kSpecialBasis = QStringLiteral("Condizione per i dati particolari o giudiziari");
const QString kSubjects = QStringLiteral("Categorie di interessati");
const QString kDataCategories = QStringLiteral("Categorie di dati personali");
const QString kRecipients = QStringLiteral("Categorie di destinatari");
const QString kTransfers = QStringLiteral("Trasferimenti verso paesi terzi");
const QString kSafeguards = QStringLiteral("Garanzie dei trasferimenti");
const QString kErasure = QStringLiteral("Termini di cancellazione");

QString filled(const QString& text)
{
    // Same rule as the breach register: an empty value shows the shared missingText.
    return text.isEmpty() ? TableDocumentExport::missingText() : text;
}

QString moment(const QVariant& value)
{
    const QDateTime when = value.toDateTime();
    // A null or invalid value gives an empty string, so callers can tell it apart.
    return when.isValid() ? when.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
}

bool isNone(const QString& transfers)
{
    // "Nessuno" or "Nessuna", in any case, means there are no transfers, so no safeguards are
    // asked for.
    return transfers.compare(QLatin1String("Nessuno"), Qt::CaseInsensitive) == 0 ||
           transfers.compare(QLatin1String("Nessuna"), Qt::CaseInsensitive) == 0;
}

QString textOf(const QVariant& value)
{
    // Null and whitespace-only values both read as empty.
    return value.isNull() ? QString() : value.toString().trimmed();
}

// "Etichetta: valore" lines, the empty values left out.
QString lines(const QList<std::pair<QString, QString>>& items)
{
    // Example: {{"Strumenti","PC"},{"Ubicazione fisica",""}} gives "Strumenti: PC". If every value
    // is empty, the result is an empty string.
    QStringList out;
    for (const auto& [label, value] : items)
        if (!value.isEmpty())
            out << label + QStringLiteral(": ") + value;
    return out.join(QLatin1Char('\n'));
}

// One assignment of the task page as a line of functions: "Struttura: ...; Strumenti: ...; ...".
QString functionLine(const QString& structure, const QString& tools, const QString& responsibility,
                     const QString& more)
{
    // Example: structure "Amministrazione" and tools "PC", the rest blank, gives "Struttura:
    // Amministrazione; Strumenti: PC". All blank gives an empty string, which callers drop.
    return lines({{QStringLiteral("Struttura"), structure.trimmed()},
                  {QStringLiteral("Strumenti"), tools.trimmed()},
                  {QStringLiteral("Responsabilità"), responsibility.trimmed()},
                  {QStringLiteral("Responsabilità aggiuntive"), more.trimmed()}})
        .replace(QLatin1Char('\n'), QStringLiteral("; "));
}

} // namespace

QStringList ProcessingRegister::controllerHeading(TDMMain& dm)
{
    // The left join keeps the company row when no holder is linked, leaving TITOLARE empty. Only
    // row 0 is read.
    const RegisterRows company(
        dm, {QStringLiteral("ANAGRAFICA"),
             QStringLiteral("A"),
             {QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC2"), QStringLiteral("INDIRIZZO"),
              QStringLiteral("CAP"), QStringLiteral("LOCALITA"), QStringLiteral("PROVINCIA"),
              QStringLiteral("PIVA"), QStringLiteral("CF"), QStringLiteral("EMAIL"), QStringLiteral("PEC"),
              QStringLiteral("TELEFONO"), QStringLiteral("DPO_NOME"), QStringLiteral("DPO_CONTATTI"),
              QStringLiteral("RAPPRESENTANTE"), QStringLiteral("CONTITOLARI")},
             {QStringLiteral("F.RAGSOC as TITOLARE")},
             QStringLiteral("ANAGRAFICA A left join FIGURE F on F.ID = A.TITOLARE_ID"),
             QStringLiteral("A.PROJECT_ID = :PROJECT"),
             QStringLiteral("A.ID")});
    const auto t = [&](const char* column) { return company.text(0, QString::fromLatin1(column)); };

    // The trim removes the space left by an empty RAGSOC2.
    const QString name = QStringList{t("RAGSOC"), t("RAGSOC2")}.join(QLatin1Char(' ')).trimmed();
    // Example: "20100", "Milano", "MI" gives "20100 Milano (MI)". With no CAP or town, only "
    // (MI)" is left, which the loop below trims.
    const QString town = QStringList{t("CAP"), t("LOCALITA")}.join(QLatin1Char(' ')).trimmed() +
                         (t("PROVINCIA").isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t("PROVINCIA")));
    QStringList address;
    for (const QString& part : {t("INDIRIZZO"), town.trimmed()})
        if (!part.isEmpty())
            address << part;
    QStringList out;
    // The controller line is always present. A missing name becomes missingText, and a missing
    // address says it must be filled.
    out << QStringLiteral("Titolare del trattamento: ") + filled(name) +
               (address.isEmpty() ? QStringLiteral(" - indirizzo da compilare")
                                  : QStringLiteral(" - ") + address.join(QStringLiteral(", ")));
    QStringList codes;
    if (!t("PIVA").isEmpty())
        codes << QStringLiteral("partita IVA ") + t("PIVA");
    if (!t("CF").isEmpty())
        codes << QStringLiteral("codice fiscale ") + t("CF");
    if (!codes.isEmpty())
        out << QStringLiteral("Dati fiscali: ") + codes.join(QStringLiteral(", "));
    // TITOLARE is the name of the FIGURE linked by TITOLARE_ID, printed as the legal
    // representative.
    if (!t("TITOLARE").isEmpty())
        out << QStringLiteral("Legale rappresentante: ") + t("TITOLARE");
    QStringList contacts;
    if (!t("EMAIL").isEmpty())
        contacts << QStringLiteral("e-mail ") + t("EMAIL");
    if (!t("PEC").isEmpty())
        contacts << QStringLiteral("PEC ") + t("PEC");
    if (!t("TELEFONO").isEmpty())
        contacts << QStringLiteral("telefono ") + t("TELEFONO");
    // The contact line is always present, with missingText when no contact is stored.
    out << QStringLiteral("Dati di contatto del titolare: ") + (contacts.isEmpty()
                                                                    ? TableDocumentExport::missingText()
                                                                    : contacts.join(QStringLiteral(", ")));
    QStringList dpo;
    for (const QString& part : {t("DPO_NOME"), t("DPO_CONTATTI")})
        if (!part.isEmpty())
            dpo << part;
    // These three lines are always written, with a default wording when empty, so the heading
    // always states them.
    out << QStringLiteral("Responsabile della protezione dei dati (RPD/DPO): ") +
               (dpo.isEmpty() ? QStringLiteral("non designato") : dpo.join(QStringLiteral(" - ")));
    out << QStringLiteral("Rappresentante nell'Unione (art. 27 GDPR): ") +
               (t("RAPPRESENTANTE").isEmpty() ? QStringLiteral("non designato") : t("RAPPRESENTANTE"));
    out << QStringLiteral("Contitolari del trattamento (art. 26 GDPR): ") +
               (t("CONTITOLARI").isEmpty() ? QStringLiteral("nessuno") : t("CONTITOLARI"));
    return out;
}

const QString& ProcessingRegister::registerSheet()
{
    // The same string names the sheet and is quoted in build's measures note.
    static const QString name = QStringLiteral("Attività di trattamento");
    return name;
}

const QString& ProcessingRegister::administratorsSheet()
{
    static const QString name = QStringLiteral("Amministratori di sistema");
    return name;
}

const QString& ProcessingRegister::measuresSheet()
{
    static const QString name = QStringLiteral("Misure di sicurezza");
    return name;
}

QString ProcessingRegister::article6(const QString& letter)
{
    // Only single-letter keys a to f are known. The input is trimmed and lowercased, so " C "
    // resolves to "art. 6, par. 1, lett. c) GDPR - …". An unknown or empty code gives an empty
    // string, which callers treat as missing.
    static const QHash<QString, QString> texts = {
        {"a", "consenso dell'interessato"},
        {"b", "esecuzione di un contratto di cui l'interessato è parte o di misure precontrattuali"},
        {"c", "adempimento di un obbligo legale del titolare"},
        {"d", "salvaguardia degli interessi vitali dell'interessato o di un'altra persona fisica"},
        {"e", "esecuzione di un compito di interesse pubblico o connesso all'esercizio di pubblici poteri"},
        {"f", "perseguimento del legittimo interesse del titolare o di terzi"},
    };
    const QString key = letter.trimmed().toLower();
    const auto found = texts.constFind(key);
    return found == texts.cend()
               ? QString()
               : QStringLiteral("art. 6, par. 1, lett. %1) GDPR - %2").arg(key, found.value());
}

QString ProcessingRegister::specialCategories(const QString& code)
{
    static const QHash<QString, QString> texts = {
        {"a", "consenso esplicito dell'interessato"},
        {"b", "obblighi e diritti in materia di diritto del lavoro, sicurezza e protezione sociale"},
        {"c", "tutela di un interesse vitale dell'interessato incapace di prestare il consenso"},
        {"d", "attività legittime di fondazioni, associazioni o altri organismi senza scopo di lucro"},
        {"e", "dati resi manifestamente pubblici dall'interessato"},
        {"f", "accertamento, esercizio o difesa di un diritto in sede giudiziaria"},
        {"g", "motivi di interesse pubblico rilevante"},
        {"h", "medicina preventiva o del lavoro, diagnosi, assistenza o terapia sanitaria o sociale"},
        {"i", "motivi di interesse pubblico nel settore della sanità pubblica"},
        {"j", "archiviazione nel pubblico interesse, ricerca scientifica o storica, fini statistici"},
    };
    const QString key = code.trimmed().toLower();
    // The code "10" is checked before the letter map. Other codes follow article6's rules:
    // trimmed, lowercased, empty when unknown.
    if (key == QLatin1String("10"))
        return QStringLiteral("art. 10 GDPR e art. 2-octies D.Lgs. 196/2003 - dati relativi a condanne "
                              "penali e reati, trattati nei casi previsti dalla legge");
    const auto found = texts.constFind(key);
    return found == texts.cend()
               ? QString()
               : QStringLiteral("art. 9, par. 2, lett. %1) GDPR - %2").arg(key, found.value());
}

bool ProcessingRegister::needsSpecialBasis(int naturaId)
{
    // 4 "Dati sensibili o giudiziari", 5 "Dati idonei a rivelare lo stato di salute"
    return naturaId == 4 || naturaId == 5;
}

// Columns are read through the callback, so any data source works. The result lists the missing
// items in column order, empty when the row is complete.
QStringList ProcessingRegister::missingItems(const std::function<QVariant(const QString& column)>& value)
{
    const auto empty = [&](const char* column) {
        return textOf(value(QString::fromLatin1(column))).isEmpty();
    };
    QStringList out;
    if (empty("FINALITA"))
        out << kPurpose;
    // A basis letter that article6 does not know counts as missing, not only an empty one.
    if (article6(textOf(value(QStringLiteral("BASE_GIURIDICA")))).isEmpty())
        out << kLegalBasis;
    // The special basis is required only when needsSpecialBasis accepts NATURA_ID, and then only a
    // resolvable code satisfies it.
    if (needsSpecialBasis(value(QStringLiteral("NATURA_ID")).toInt()) &&
        specialCategories(textOf(value(QStringLiteral("BASE_PARTICOLARI")))).isEmpty())
        out << kSpecialBasis;
    if (empty("INTERESSATI"))
        out << kSubjects;
    if (empty("CATEGORIE_DATI"))
        out << kDataCategories;
    if (empty("DESTINATARI"))
        out << kRecipients;
    // Empty transfers are missing. Real transfers, meaning anything but "none", also require
    // GARANZIE.
    const QString transfers = textOf(value(QStringLiteral("TRASFERIMENTI")));
    if (transfers.isEmpty())
        out << kTransfers;
    else if (!isNone(transfers) && empty("GARANZIE"))
        out << kSafeguards;
    if (empty("TERMINI_CANCELLAZIONE"))
        out << kErasure;
    return out;
}

QHash<qint64, QString> ProcessingRegister::functionsByPerson(TDMMain& dm)
{
    // The left join keeps assignments without a structure, whose STRUTTURA then reads as empty.
    const RegisterRows assignments(
        dm, {QStringLiteral("PERSONE"),
             QStringLiteral("P"),
             {QStringLiteral("FIGURA_ID"), QStringLiteral("STRUMENTI"), QStringLiteral("RESPONSABILITA"),
              QStringLiteral("RESP_AGGIUNTIVA")},
             {QStringLiteral("S.STRUTTURA as STRUTTURA")},
             QStringLiteral("PERSONE P left join STRUTTURE S on S.ID = P.STRUTTURA_ID"),
             QStringLiteral("P.PROJECT_ID = :PROJECT"),
             QStringLiteral("P.ID")});
    QHash<qint64, QString> out;
    for (int r = 0; r < assignments.size(); ++r) {
        const QString line = functionLine(assignments.text(r, QStringLiteral("STRUTTURA")),
                                          assignments.text(r, QStringLiteral("STRUMENTI")),
                                          assignments.text(r, QStringLiteral("RESPONSABILITA")),
                                          assignments.text(r, QStringLiteral("RESP_AGGIUNTIVA")));
        // Assignments with every item blank are skipped. A person with only such lines gets no
        // entry, and callers fall back to missingText.
        if (line.isEmpty())
            continue;
        // operator[] creates the entry on first use. Later assignments of the same FIGURA_ID join
        // on new lines, in P.ID order.
        QString& text = out[assignments.value(r, QStringLiteral("FIGURA_ID")).toLongLong()];
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    }
    return out;
}

report::TableDocument ProcessingRegister::build(TDMMain& dm)
{
    // Three left joins keep rows that have no nature or structure. Rows come in T.ID order.
    const RegisterRows rows(
        dm,
        {QStringLiteral("TRATTAMENTO"),
         QStringLiteral("T"),
         {QStringLiteral("ID"), QStringLiteral("FINALITA"), QStringLiteral("INTERESSATI"),
          QStringLiteral("NATURA_ID"), QStringLiteral("UBICAZIONELOGICA"), QStringLiteral("UBICAZIONEFISICA"),
          QStringLiteral("COPIESICUREZZA"), QStringLiteral("UBICAZIONECOPIE"), QStringLiteral("STRUMENTI"),
          QStringLiteral("BASE_GIURIDICA"), QStringLiteral("BASE_PARTICOLARI"), QStringLiteral("BASE_NOTE"),
          QStringLiteral("CATEGORIE_DATI"), QStringLiteral("DESTINATARI"), QStringLiteral("TRASFERIMENTI"),
          QStringLiteral("GARANZIE"), QStringLiteral("TERMINI_CANCELLAZIONE"), QStringLiteral("CREATO"),
          QStringLiteral("MODIFICATO")},
         {QStringLiteral("N.NATURA as NATURA"), QStringLiteral("S.STRUTTURA as STRUTTURA"),
          QStringLiteral("C.STRUTTURA as CONCORRENTI")},
         QStringLiteral("TRATTAMENTO T left join NATURA_DATI N on N.ID = T.NATURA_ID "
                        "left join STRUTTURE S on S.ID = T.STRUTTURA_ID "
                        "left join STRUTTURE C on C.ID = T.CONCORRENTI_ID"),
         QStringLiteral("T.PROJECT_ID = :PROJECT"),
         QStringLiteral("T.ID")});

    // the measures of the five lists, referred to by every row
    report::TableSheet measures{
        measuresSheet(), {QStringLiteral("Tipo di misura"), QStringLiteral("Misura")}, {}};
    {
        // The measures query has no project filter, so every row of MISURE_ELETTRONICHE is read.
        db::Query query(&dm.DefTR);
        query.setSql(QStringLiteral("select TIPO, MISURA from MISURE_ELETTRONICHE order by ORDINE, ID"));
        query.execute();
        // The outer loop over kinds groups the rows by kMeasureKinds. Within a kind, the query's
        // ORDINE, ID order is kept.
        for (const auto& [kind, label] : kMeasureKinds)
            for (const db::Row& row : query.rows())
                if (row.value(0).toString() == QLatin1String(kind))
                    measures.rows.append({QString::fromUtf8(label), textOf(row.value(1))});
    }
    // Example: 12 measures give "Misure generali: le 12 misure della tabella \"Misure di
    // sicurezza\"".
    const QString measuresNote = QStringLiteral("Misure generali: le %1 misure della tabella \"%2\"")
                                     .arg(measures.rows.size())
                                     .arg(measuresSheet());

    report::TableSheet operations{
        registerSheet(),
        {QStringLiteral("Trattamento (finalità o attività)"), QStringLiteral("Basi giuridiche"), kSubjects,
         kDataCategories, kRecipients,
         QStringLiteral("Trasferimenti verso paesi terzi o organizzazioni internazionali"), kErasure,
         QStringLiteral("Misure di sicurezza tecniche e organizzative"), QStringLiteral("Creato il"),
         QStringLiteral("Ultima modifica")},
        {}};
    QDateTime lastChange;
    for (int r = 0; r < rows.size(); ++r) {
        const auto t = [&](const char* column) { return rows.text(r, QString::fromLatin1(column)); };

        QString purpose = filled(t("FINALITA"));
        // A contributing structure equal to the reference one is blanked, and lines() then drops
        // it.
        const QString structures =
            lines({{QStringLiteral("Struttura di riferimento"), t("STRUTTURA")},
                   {QStringLiteral("Altre strutture che concorrono"),
                    t("CONCORRENTI") == t("STRUTTURA") ? QString() : t("CONCORRENTI")}});
        if (!structures.isEmpty())
            purpose += QLatin1Char('\n') + structures;

        // An unknown or empty basis letter shows missingText after the label.
        QString bases = QStringLiteral("Base giuridica: ") + filled(article6(t("BASE_GIURIDICA")));
        const QString special = specialCategories(t("BASE_PARTICOLARI"));
        // A resolvable special basis is always shown. Its absence is flagged only when the nature
        // requires one, matching missingItems.
        if (!special.isEmpty())
            bases += QStringLiteral("\nDati particolari o giudiziari: ") + special;
        else if (needsSpecialBasis(rows.value(r, QStringLiteral("NATURA_ID")).toInt()))
            bases += QStringLiteral("\nDati particolari o giudiziari: ") + TableDocumentExport::missingText();
        if (!t("BASE_NOTE").isEmpty())
            bases += QStringLiteral("\nNote: ") + t("BASE_NOTE");

        QString categories = filled(t("CATEGORIE_DATI"));
        if (!t("NATURA").isEmpty())
            categories += QStringLiteral("\nNatura dei dati: ") + t("NATURA");

        QString transfers = filled(t("TRASFERIMENTI"));
        // The safeguards line appears only for real transfers. Empty or "none" gets no such line.
        if (!t("TRASFERIMENTI").isEmpty() && !isNone(t("TRASFERIMENTI")))
            transfers += QStringLiteral("\nGaranzie: ") + filled(t("GARANZIE"));

        // Tools always appear, with missingText when empty. The location and backup lines appear
        // only when filled.
        QString security = lines({{QStringLiteral("Strumenti"), filled(t("STRUMENTI"))},
                                  {QStringLiteral("Ubicazione logica"), t("UBICAZIONELOGICA")},
                                  {QStringLiteral("Ubicazione fisica"), t("UBICAZIONEFISICA")},
                                  {QStringLiteral("Copie di sicurezza"), t("COPIESICUREZZA")},
                                  {QStringLiteral("Ubicazione delle copie"), t("UBICAZIONECOPIE")}});
        // The note is added only when the measures sheet has rows, so it never points to an empty
        // sheet.
        if (!measures.rows.isEmpty())
            security += QLatin1Char('\n') + measuresNote;

        // lastChange becomes the latest valid creation or change time across all rows. Invalid
        // values are ignored.
        for (const char* column : {"CREATO", "MODIFICATO"}) {
            const QDateTime when = rows.value(r, QString::fromLatin1(column)).toDateTime();
            if (when.isValid() && (!lastChange.isValid() || when > lastChange))
                lastChange = when;
        }
        operations.rows.append({purpose, bases, filled(t("INTERESSATI")), categories,
                                filled(t("DESTINATARI")), transfers, filled(t("TERMINI_CANCELLAZIONE")),
                                security, moment(rows.value(r, QStringLiteral("CREATO"))),
                                moment(rows.value(r, QStringLiteral("MODIFICATO")))});
    }

    // the system administrators: the persons of role code 4, with their functions
    report::TableSheet administrators{administratorsSheet(),
                                      {QStringLiteral("Cognome e nome"), QStringLiteral("Incarico"),
                                       QStringLiteral("Funzioni attribuite (ambiti di operatività)")},
                                      {}};
    for (const TDMMain::AmministratoreSistema& person : dm.GetAmministratoriSistema()) {
        QStringList functions;
        for (const TDMMain::Funzione& f : person.funzioni)
            functions << functionLine(f.struttura, f.strumenti, f.responsabilita, f.respAggiuntiva);
        // Blank function lines are dropped, so a person with none filled gets missingText.
        functions.removeAll(QString());
        administrators.rows.append({filled(person.ragsoc.trimmed()), person.incarico.trimmed(),
                                    filled(functions.join(QLatin1Char('\n')))});
    }

    report::TableDocument document;
    document.title = QStringLiteral("Registro delle attività di trattamento");
    document.heading << QStringLiteral("Art. 30, par. 1, del Regolamento (UE) 2016/679 (GDPR)")
                     << controllerHeading(dm);
    // The update line appears only when at least one row has a valid time, and shows the date
    // alone.
    if (lastChange.isValid())
        document.heading << QStringLiteral("Ultimo aggiornamento del registro: ") +
                                lastChange.toString(QStringLiteral("dd/MM/yyyy"));
    // The sheets come in this order: activities, administrators, measures.
    document.sheets = {operations, administrators, measures};
    return document;
}
