#include "Authorisations.h"

#include "ProcessingRegister.h"
#include "RegisterRows.h"
#include "TableDocumentExport.h"
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/WholeFile.h"
#include "data/TDMMain.h"
#include "db/Query.h"

#include <QDate>

QString Authorisations::letterFile(int roleCode)
{
    switch (roleCode) {
    case 3:
        return QStringLiteral("dps/designazione_sicurezza.rtf");
    case 4:
        return QStringLiteral("dps/designazione_amministratore.rtf");
    case 5:
        return QStringLiteral("dps/designazione_custode.rtf");
    case 7:
        return QStringLiteral("dps/autorizzazione_incaricato.rtf");
    default: // 2, 6 and the roles the user added
        return QStringLiteral("dps/designazione_responsabile.rtf");
    }
}

QString Authorisations::layout()
{
    return core::ProgramFolder::file(QStringLiteral("autorizzazioni.frf"));
}

const QString& Authorisations::nobodyText()
{
    static const QString text = QStringLiteral(
        "Non ci sono autorizzazioni da stampare: nel personale non c'è nessuno oltre al titolare.\n"
        "Inserire gli incaricati nella scheda \"Personale incaricato\".");
    return text;
}

report::PreparedReport Authorisations::prepare(TDMMain& dm, int* persons)
{
    db::Query query(&dm.DefTR);
    query.setSql(
        QStringLiteral("select F.ID, F.USERID, F.RAGSOC, F.LUOGO_NASCITA, F.DATA_NASCITA, I.INCARICO, I.PASS "
                       "from FIGURE F join INCARICHI I on F.INCARICO_ID = I.ID "
                       "where F.PROJECT_ID = :PROJECT and I.PASS > 1 order by F.RAGSOC ascending, F.ID"));
    query.setParameter(QStringLiteral("PROJECT"), RegisterRows::projectId(dm));
    query.execute();
    const QHash<qint64, QString> functions = ProcessingRegister::functionsByPerson(dm);
    report::ReportTable rows({QStringLiteral("ID"), QStringLiteral("USERID"), QStringLiteral("RAGSOC"),
                              QStringLiteral("LUOGO_NASCITA"), QStringLiteral("DATA_NASCITA"),
                              QStringLiteral("INCARICO"), QStringLiteral("PASS"), QStringLiteral("AMBITI")});
    for (const db::Row& row : query.rows()) {
        QVariantList values(row.begin(), row.end());
        values.append(functions.value(row.value(0).toLongLong(), TableDocumentExport::missingText()));
        rows.appendRow(std::move(values));
    }
    if (persons)
        *persons = rows.rowCount();

    const QString titolare = dm.GetRoleHolders(1);
    const QString company = dm.GetRagioneSociale();
    const report::ReportEngine::Variables variables = [&](const QString& name,
                                                          int row) -> std::optional<QString> {
        if (name == QLatin1String("TITOLARE"))
            return titolare;
        if (name == QLatin1String("DITTA"))
            return company;
        if (row < 0)
            return std::nullopt;
        if (name == QLatin1String("INCARICATO"))
            return rows.value(row, QStringLiteral("RAGSOC")).toString();
        if (name == QLatin1String("NASCITA"))
            return rows.value(row, QStringLiteral("LUOGO_NASCITA")).toString();
        if (name == QLatin1String("DATANASCITA")) {
            const QDate date = rows.value(row, QStringLiteral("DATA_NASCITA")).toDate();
            return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        }
        return std::nullopt;
    };
    // every rich text of the layout receives the letter of the row's role, read at every print
    const report::ReportEngine::RichText letter = [&](const report::ReportLayout::Object&, int row) {
        const QString path =
            core::ProgramFolder::file(letterFile(rows.value(row, QStringLiteral("PASS")).toInt()));
        QString reason;
        std::optional<QByteArray> bytes = core::WholeFile::read(path, &reason);
        if (!bytes)
            throw core::Error(QStringLiteral("Impossibile leggere la lettera di autorizzazione \"%1\": %2")
                                  .arg(path, reason));
        return std::move(*bytes);
    };
    const report::ReportLayout reportLayout = report::ReportLayout::read(layout());
    return report::ReportEngine::prepare(
        reportLayout,
        [&](const QString& name) -> const report::ReportDataSource* {
            return name.compare(QLatin1String("FrIncaricati"), Qt::CaseInsensitive) == 0 ? &rows : nullptr;
        },
        variables, letter);
}
