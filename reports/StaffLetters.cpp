/*
 * Picks the letter file of a role and prepares the staff letters on a layout, answering its
 * variables and rich texts from the row being printed. fileOf maps role codes to one of five
 * files; prepare hands the engine three callbacks: the variables, the letter text and the lookup
 * of the data source.
 */
#include "StaffLetters.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/WholeFile.h"

#include <QDate>

QString StaffLetters::fileOf(int roleCode, const Files& files)
{
    // Example: role 7 gives files.staff, while role 2, 6 or any code not listed falls to
    // files.other.
    switch (roleCode) {
    case 3:
        return files.security;
    case 4:
        return files.administrator;
    case 5:
        return files.custodian;
    case 7:
        return files.staff;
    default:
        return files.other;
    }
}

report::PreparedReport StaffLetters::prepare(const report::ReportTable& rows, const QString& layoutPath,
                                             const QString& conferring, const QString& company,
                                             QString (*letterFile)(int roleCode), const QString& unreadable)
{
    const report::ReportEngine::Variables variables = [&](const QString& name,
                                                          int row) -> std::optional<QString> {
        if (name == QLatin1String("TITOLARE"))
            return conferring;
        if (name == QLatin1String("DITTA"))
            return company;
        // TITOLARE and DITTA are answered for any row; the person's variables only for a row of
        // the table, so for a negative row the engine gets no value.
        if (row < 0)
            return std::nullopt;
        if (name == QLatin1String("INCARICATO"))
            return rows.value(row, QStringLiteral("RAGSOC")).toString();
        if (name == QLatin1String("NASCITA"))
            return rows.value(row, QStringLiteral("LUOGO_NASCITA")).toString();
        if (name == QLatin1String("DATANASCITA")) {
            // the Italian short form, whatever the machine's settings
            const QDate date = rows.value(row, QStringLiteral("DATA_NASCITA")).toDate();
            return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        }
        return std::nullopt;
    };
    const report::ReportEngine::RichText letter = [&](const report::ReportLayout::Object&, int row) {
        // The role code in PASS chooses the file, so persons of different roles get different
        // letters from the same layout; the file is read again at each call, and a failure throws
        // with `unreadable` filled with path and reason.
        const QString path =
            core::ProgramFolder::file(letterFile(rows.value(row, QStringLiteral("PASS")).toInt()));
        QString reason;
        std::optional<QByteArray> bytes = core::WholeFile::read(path, &reason);
        if (!bytes)
            throw core::Error(unreadable.arg(path, reason));
        return std::move(*bytes);
    };
    const report::ReportLayout layout = report::ReportLayout::read(layoutPath);
    return report::ReportEngine::prepare(
        layout,
        [&](const QString& name) -> const report::ReportDataSource* {
            // The name is compared ignoring case; any other data source the layout asks for gets
            // nullptr.
            return name.compare(QLatin1String("FrIncaricati"), Qt::CaseInsensitive) == 0 ? &rows : nullptr;
        },
        variables, letter);
}
