// CrashCampaign post|first|check FOLDER [ACKS]
//
// The writer and the checker of crash-campaign.sh, which kills the writer with SIGKILL at random moments and
// then asks the checker whether everything the writer was told had been saved is still there.
//
// FOLDER is a program folder (tutelio.ini, db/privacydb.fdb, db/update_*.sql), as the program has it.
//  post   opens the database and, until killed, adds a structure, changes the one added before it and adds a
//         measure, each posted and committed by the data module's own rules; after each acknowledged write it
//         prints a line to stdout ("ADD name", "SET name value", "MIS text") and flushes it.
//  first  opens the database as the first start does (schema update of an older file, the titolare seeded)
//         and prints "OPEN" once done.
//  check  opens the database as the program would and verifies every line of the file ACKS (what a killed
//         writer printed): the row added exists, the last value set is the one stored or a later one, the
//         measure exists. Prints one line of figures; exit code 0 when nothing acknowledged is missing.
#include "core/ProgramFolder.h"
#include "data/TDMMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kMeasureKind = QStringLiteral("ELETTRONICA");

bool moveTo(db::Dataset& dataset, const QString& field, const QString& value)
{
    for (int row = 0; row < dataset.recordCount(); ++row) {
        dataset.moveTo(row);
        if (dataset.fieldByName(field).asString() == value)
            return true;
    }
    return false;
}

void acknowledge(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int post(TDMMain& dm)
{
    dm.Struttura.open();
    dm.Misure.setParameter(QStringLiteral("TIPO"), kMeasureKind);
    dm.Misure.open();
    QString previous;
    // names unique across the writers of one file: each is killed and the next starts again from 0
    const QString run = QString::number(QCoreApplication::applicationPid());
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("Campagna %1.%2").arg(run).arg(i);
        dm.Struttura.append();
        dm.Struttura.fieldByName("STRUTTURA").setAsString(name);
        dm.Struttura.fieldByName("DATI_TRATTATI").setAsString(QStringLiteral("Dati comuni %1").arg(i));
        dm.Struttura.fieldByName("COMPITI").setAsString(QStringLiteral("Archivio"));
        dm.Struttura.post();
        acknowledge(QStringLiteral("ADD ") + name);
        if (!previous.isEmpty() && moveTo(dm.Struttura, "STRUTTURA", previous)) {
            const QString value = QStringLiteral("Compito %1").arg(i);
            dm.Struttura.edit();
            dm.Struttura.fieldByName("COMPITI").setAsString(value);
            dm.Struttura.post();
            acknowledge(QStringLiteral("SET ") + previous + QLatin1Char('\t') + value);
        }
        previous = name;
        const QString measure = QStringLiteral("Misura della campagna %1.%2").arg(run).arg(i);
        dm.Misure.append();
        dm.Misure.fieldByName("MISURA").setAsString(measure);
        dm.Misure.post();
        acknowledge(QStringLiteral("MIS ") + measure);
    }
}

int check(TDMMain& dm, const QString& acks)
{
    QFile file(acks);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("cannot read %s\n", qPrintable(acks));
        return 2;
    }
    QSet<QString> added, measures;
    QHash<QString, QString> lastSet;
    int lines = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("ADD ")))
            added.insert(line.mid(4));
        else if (line.startsWith(QLatin1String("SET ")))
            lastSet.insert(line.mid(4).section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
        else if (line.startsWith(QLatin1String("MIS ")))
            measures.insert(line.mid(4));
        else
            continue;
        ++lines;
    }
    dm.Struttura.open();
    dm.Misure.setParameter(QStringLiteral("TIPO"), kMeasureKind);
    dm.Misure.open();
    QHash<QString, QString> stored;
    for (int row = 0; row < dm.Struttura.recordCount(); ++row) {
        dm.Struttura.moveTo(row);
        stored.insert(dm.Struttura.fieldByName("STRUTTURA").asString(),
                      dm.Struttura.fieldByName("COMPITI").asString());
    }
    QSet<QString> storedMeasures;
    for (int row = 0; row < dm.Misure.recordCount(); ++row) {
        dm.Misure.moveTo(row);
        storedMeasures.insert(dm.Misure.fieldByName("MISURA").asString());
    }
    int lost = 0;
    for (const QString& name : added)
        lost += stored.contains(name) ? 0 : 1;
    for (auto it = lastSet.cbegin(); it != lastSet.cend(); ++it) {
        // a later value, set but killed before its acknowledgement, is as good as the last acknowledged one
        const QString now = stored.value(it.key());
        const int acknowledged = it.value().section(QLatin1Char(' '), 1).toInt();
        if (!now.startsWith(QLatin1String("Compito ")) || now.section(QLatin1Char(' '), 1).toInt() < acknowledged)
            ++lost;
    }
    for (const QString& measure : measures)
        lost += storedMeasures.contains(measure) ? 0 : 1;
    std::printf("acknowledged %d, lost %d, structures %d, measures %d\n", lines, lost, int(stored.size()),
                int(storedMeasures.size()));
    return lost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: CrashCampaign post|first|check CARTELLA [CONFERME]\n");
        return 2;
    }
    core::ProgramFolder::setOverride(args.at(2), QStringLiteral("tutelio"));
    TDMMain dm;
    if (!dm.OpenDatabase(QStringLiteral("db/privacydb.fdb"))) {
        std::printf("open failed: %s\n", qPrintable(dm.lastError()));
        return 3;
    }
    const QString mode = args.at(1);
    if (mode == QLatin1String("post"))
        return post(dm);
    if (mode == QLatin1String("first")) {
        acknowledge(QStringLiteral("OPEN"));
        return 0;
    }
    return check(dm, args.value(3));
}
