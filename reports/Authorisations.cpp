/*
 * Builds the authorisation letters of the current project. prepare reads the persons whose role's
 * PASS is above 1, with their role, adds to each row an AMBITI column holding the person's areas
 * of operation, and hands that table to StaffLetters::prepare. It also passes the layout path and
 * letterFile, which picks a letter per role. nobodyText is the message for when no person
 * qualifies.
 */
#include "Authorisations.h"

#include "ProcessingRegister.h"
#include "RegisterRows.h"
#include "StaffLetters.h"
#include "TableDocumentExport.h"
#include "core/ProgramFolder.h"
#include "data/TDMMain.h"
#include "db/Query.h"

QString Authorisations::letterFile(int roleCode)
{
    // The five paths go to StaffLetters::fileOf in this order, and the choice by roleCode is made
    // there.
    return StaffLetters::fileOf(roleCode, {QStringLiteral("dps/designazione_sicurezza.rtf"),
                                           QStringLiteral("dps/designazione_amministratore.rtf"),
                                           QStringLiteral("dps/designazione_custode.rtf"),
                                           QStringLiteral("dps/autorizzazione_incaricato.rtf"),
                                           QStringLiteral("dps/designazione_responsabile.rtf")});
}

QString Authorisations::layout()
{
    return core::ProgramFolder::file(QStringLiteral("autorizzazioni.frf"));
}

const QString& Authorisations::nobodyText()
{
    // A function-local static is built once, on first use, so the returned reference stays valid
    // for the whole run.
    static const QString text = QStringLiteral(
        "Non ci sono autorizzazioni da stampare: nel personale non c'è nessuno oltre al titolare.\n"
        "Inserire gli incaricati nella scheda \"Personale incaricato\".");
    return text;
}

report::PreparedReport Authorisations::prepare(TDMMain& dm, int* persons)
{
    db::Query query(&dm.DefTR);
    // Rows are ordered by RAGSOC, then F.ID, so that persons with the same name keep a stable
    // order.
    query.setSql(
        QStringLiteral("select F.ID, F.USERID, F.RAGSOC, F.LUOGO_NASCITA, F.DATA_NASCITA, I.INCARICO, I.PASS "
                       "from FIGURE F join INCARICHI I on F.INCARICO_ID = I.ID "
                       "where F.PROJECT_ID = :PROJECT and I.PASS > 1 order by F.RAGSOC ascending, F.ID"));
    query.setParameter(QStringLiteral("PROJECT"), RegisterRows::projectId(dm));
    query.execute();
    // The map is loaded once, before the loop, so each row needs a lookup instead of a query.
    const QHash<qint64, QString> functions = ProcessingRegister::functionsByPerson(dm);
    // The values are appended by position, so these names must follow the order of the select
    // list, with AMBITI last.
    report::ReportTable rows({QStringLiteral("ID"), QStringLiteral("USERID"), QStringLiteral("RAGSOC"),
                              QStringLiteral("LUOGO_NASCITA"), QStringLiteral("DATA_NASCITA"),
                              QStringLiteral("INCARICO"), QStringLiteral("PASS"), QStringLiteral("AMBITI")});
    for (const db::Row& row : query.rows()) {
        QVariantList values(row.begin(), row.end());
        // Column 0 is F.ID. A person with no assignment lines gets missingText.
        values.append(functions.value(row.value(0).toLongLong(), TableDocumentExport::missingText()));
        rows.appendRow(std::move(values));
    }
    // persons may be null. The count is the number of rows read, which is one letter per row.
    if (persons)
        *persons = rows.rowCount();

    // The message text carries %1 and %2 for StaffLetters::prepare to fill when a letter file
    // cannot be read.
    return StaffLetters::prepare(
        rows, layout(), dm.GetRoleHolders(1), dm.GetRagioneSociale(), &letterFile,
        QStringLiteral("Impossibile leggere la lettera di autorizzazione \"%1\": %2"));
}
