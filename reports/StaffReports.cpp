/*
 * Prepares the two staff prints of the data module: the letters, one per row of Lettere_Figure,
 * and the password list of Figure with each person's role name added. Both copy a dataset into a
 * report::ReportTable with tableOf, read their layout from the program folder and hand the engine
 * named variables; the letters go through StaffLetters, with letterFile choosing the text of each
 * role.
 */
#include "StaffReports.h"

#include "StaffLetters.h"
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "data/TDMMain.h"
#include "db/DatasetCloser.h"

#include <QDate>

QString StaffReports::letterFile(int roleCode)
{
    // The order follows StaffLetters::Files: security (3), administrator (4), custodian (5), staff
    // (7), then the file for every other role.
    return StaffLetters::fileOf(roleCode, {QStringLiteral("dps/sicurezza_lettera.rtf"),
                                           QStringLiteral("dps/amministratore_lettera.rtf"),
                                           QStringLiteral("dps/custode_lettera.rtf"),
                                           QStringLiteral("dps/incaricato_lettera.rtf"),
                                           QStringLiteral("dps/responsabile_lettera.rtf")});
}

QString StaffReports::lettersLayout()
{
    return core::ProgramFolder::file(QStringLiteral("lettere.frf"));
}

QString StaffReports::passwordListLayout()
{
    return core::ProgramFolder::file(QStringLiteral("userlist.frf"));
}

const QString& StaffReports::noStaffMessage()
{
    // Built once on the first call and returned by reference, so a caller may keep the reference.
    static const QString text =
        QStringLiteral("Non ci sono incaricati inseriti, utilizzare la scheda \"Pesonale Incaricato\" e "
                       "inserire almeno un incaricato");
    return text;
}

const QString& StaffReports::noLettersText()
{
    static const QString text = QStringLiteral(
        "Non ci sono lettere di incarico da stampare: nel personale non c'è nessuno oltre al titolare.\r\n"
        "Inserire gli incaricati nella scheda \"Personale incaricato\".");
    return text;
}

report::ReportTable StaffReports::tableOf(const db::Dataset& dataset)
{
    // Columns take the field names of the dataset in field order, and every record becomes one row
    // with its values at the same positions.
    QStringList columns;
    for (int c = 0; c < dataset.fieldCount(); ++c)
        columns.append(dataset.fieldDef(c).column.name);
    report::ReportTable table(columns);
    for (int r = 0; r < dataset.recordCount(); ++r) {
        QVariantList values;
        values.reserve(columns.size());
        for (int c = 0; c < dataset.fieldCount(); ++c)
            values.append(dataset.value(r, c));
        table.appendRow(std::move(values));
    }
    return table;
}

report::PreparedReport StaffReports::prepareLetters(TDMMain& dm, int* persons)
{
    // read afresh: a person added since the last print has a letter in this one
    dm.Lettere_Figure.close();
    // tableOf copies the records, so the rows for the letters are taken while the dataset is open
    // here.
    const db::DatasetCloser closer(dm.Lettere_Figure);
    dm.Lettere_Figure.open();
    const report::ReportTable rows = tableOf(dm.Lettere_Figure);
    // persons is optional: when given it receives the number of rows read, 0 when there is nobody
    // to write to.
    if (persons)
        *persons = rows.rowCount();

    // The conferring party is the holders of role 2 when UseResponsabile is set, of role 1
    // otherwise.
    return StaffLetters::prepare(rows, lettersLayout(), dm.GetRoleHolders(dm.UseResponsabile ? 2 : 1),
                                 dm.GetRagioneSociale(), &letterFile,
                                 QStringLiteral("Impossibile leggere la lettera di incarico \"%1\": %2"));
}

report::PreparedReport StaffReports::preparePasswordList(TDMMain& dm)
{
    // moving to the first row posts or cancels what the staff page left in editing
    if (dm.Figure.isActive())
        dm.Figure.first();
    // An inactive or empty Figure stops the print with the message asking to add staff.
    if (!dm.Figure.isActive() || dm.Figure.isEmpty())
        throw core::Error(noStaffMessage());

    report::ReportTable rows = tableOf(dm.Figure);
    // the role's name beside its key, for a layout that shows it
    QHash<qint64, QString> roles;
    {
        // Closed first because its select text is replaced here.
        dm.defQuery.close();
        const db::DatasetCloser closer(dm.defQuery);
        dm.defQuery.setSelectSql(QStringLiteral("select ID, INCARICO from INCARICHI"));
        dm.defQuery.open();
        for (int r = 0; r < dm.defQuery.recordCount(); ++r)
            roles.insert(dm.defQuery.value(r, 0).toLongLong(), dm.defQuery.value(r, 1).toString());
    }
    QStringList columns = rows.columns();
    columns.append(QStringLiteral("INCARICO"));
    report::ReportTable withRoles(columns);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList values;
        for (const QString& column : rows.columns())
            values.append(rows.value(r, column));
        // A key missing from INCARICHI gives an empty role name, not an error, since QHash::value
        // returns a default QString.
        values.append(roles.value(rows.value(r, QStringLiteral("INCARICO_ID")).toLongLong()));
        withRoles.appendRow(std::move(values));
    }
    const QString company = dm.GetRagioneSociale();
    // Today's date in dd/MM/yyyy, taken once for the whole print whatever the machine's settings.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const report::ReportEngine::Variables variables = [&](const QString& name,
                                                          int) -> std::optional<QString> {
        if (name == QLatin1String("DITTA"))
            return company;
        if (name == QLatin1String("DATA"))
            return today;
        return std::nullopt;
    };
    const report::ReportLayout layout = report::ReportLayout::read(passwordListLayout());
    report::PreparedReport prepared = report::ReportEngine::prepare(
        layout,
        [&](const QString& name) -> const report::ReportDataSource* {
            return name.compare(QLatin1String("frDBFigure"), Qt::CaseInsensitive) == 0 ? &withRoles : nullptr;
        },
        variables);
    // Flags the prepared report as holding passwords.
    prepared.holdsPasswords = true;
    return prepared;
}
