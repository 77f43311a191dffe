#pragma once

#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "db/Query.h"
#include "support/ProgramFixture.h"
#include "support/TempDatabase.h"

#include <QTest>

// The data module opened on a copy of the shipped sample database (or, with `firstRun`, on a fresh user
// database whose only row is the titolare seeded at start-up), in a temporary program folder.
struct WidgetFixture
{
    explicit WidgetFixture(bool firstRun = false)
    {
        core::MessageBox::clearHistory();
        program.writeFirstRunData(firstRun ? QStringLiteral("False") : QStringLiteral("True"));
        program.set(QStringLiteral("DBUpdate"), QStringLiteral("Version"), QStringLiteral("261217"));
        file = firstRun ? QStringLiteral("db/privacydb.fdb") : QStringLiteral("db/esempio.fdb");
        if (!dm.OpenDatabase(file))
            qFatal("OpenDatabase: %s", qPrintable(dm.lastError()));
    }

    // What another attachment reads from the file: only committed data.
    QList<db::Row> committed(const QString& sql) const { return committedRows(program.file(file), sql); }

    QVariant committedValue(const QString& sql) const
    {
        const QList<db::Row> rows = committed(sql);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }

    static QString lastMessage()
    {
        const auto& history = core::MessageBox::history();
        return history.isEmpty() ? QString() : history.last().text;
    }

    ProgramFixture program;
    QString file;
    TDMMain dm;
};
