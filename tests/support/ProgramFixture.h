#pragma once

#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

// A temporary program folder holding copies of the shipped database files and update script (built by the
// project's own tools from the SQL scripts), with the settings file "tutelio.ini" beside them. The program
// folder points here while the fixture lives.
class ProgramFixture
{
public:
    ProgramFixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("db"));
        for (const char* name :
             {"db/privacydb.fdb", "db/esempio.fdb", "db/update_220905.sql", "db/update_261217.sql"})
            copyShipped(QString::fromLatin1(name));
        core::ProgramFolder::setOverride(dir.path(), QStringLiteral("tutelio"));
    }
    ~ProgramFixture() { core::ProgramFolder::setOverride(QString()); }

    static QString shipped(const QString& relative)
    {
        return QStringLiteral(TUTELIO_PROGRAM_DIR "/") + relative;
    }
    static QString source(const QString& relative)
    {
        return QStringLiteral(TUTELIO_SOURCE_DIR "/") + relative;
    }

    void copyShipped(const QString& relative)
    {
        QFile::remove(file(relative));
        if (!QFile::copy(shipped(relative), file(relative)))
            qFatal("cannot copy %s", qPrintable(shipped(relative)));
        QFile::setPermissions(file(relative), QFile::ReadOwner | QFile::WriteOwner);
    }

    // The report layouts and the five letters, as the staff's reports read them beside the program.
    void copyReports()
    {
        QDir(dir.path()).mkpath(QStringLiteral("dps"));
        for (const char* shippedFile :
             {"lettere.frf", "userlist.frf", "dps/responsabile_lettera.rtf", "dps/sicurezza_lettera.rtf",
              "dps/amministratore_lettera.rtf", "dps/custode_lettera.rtf", "dps/incaricato_lettera.rtf"})
            copyShipped(QString::fromLatin1(shippedFile));
    }

    QString file(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // The SQL of a database of the earlier schema (before the update script) with the shipped lookup data
    // and one project.
    static QString legacyScript()
    {
        QString legacy;
        for (const char* script : {"sql/legacy_schema.sql", "sql/shipped.sql", "sql/project.sql"}) {
            QFile f(source(QString::fromLatin1(script)));
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", script);
            legacy += QString::fromLatin1(f.readAll()) + QLatin1Char('\n');
        }
        return legacy;
    }

    // legacyScript() with one structure and one processing operation of it, none of the GDPR items set: what
    // an office that never opened the newer program has.
    static QString legacyScriptWithAnOperation()
    {
        return legacyScript() +
               QStringLiteral(
                   "\nINSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA) VALUES (900, 1, 'Segreteria');\n"
                   "INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, "
                   "STRUMENTI, CONCORRENTI_ID) VALUES (901, 1, 'Protocollo', 'Corrispondenti', 2, 900, 'PC-01', "
                   "900);\nCOMMIT;\n");
    }

    // The SQL of a database of the schema before the GDPR registers (as update_220905.sql left it) with the
    // shipped lookup data, and either the sample company or one empty project.
    static QString script220905(bool sample)
    {
        QString script;
        for (const char* name :
             {"sql/schema_220905.sql", "sql/shipped.sql", sample ? "sql/esempio.sql" : "sql/project.sql"}) {
            QFile f(source(QString::fromLatin1(name)));
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", name);
            script += QStringDecoder("windows-1252").decode(f.readAll()) + QLatin1Char('\n');
        }
        return script;
    }

    core::SettingsFile settings() const { return core::SettingsFile(file(QStringLiteral("tutelio.ini"))); }

    void set(const QString& section, const QString& key, const QString& value)
    {
        settings().writeString(section, key, value);
    }

    QString get(const QString& section, const QString& key) const
    {
        return settings().readString(section, key, QStringLiteral("<missing>"));
    }

    // What the initial dialog leaves behind after its first "Avanti".
    void writeFirstRunData(const QString& initialized = QStringLiteral("False"))
    {
        set("MainData", "FormVersion", "0");
        set("MainData", "HideFirst_Checked", "False");
        set("MainData", "RedQLF_Text", "Consulente privacy");
        set("MainData", "RedRagSoc_Text", "Dott.ssa Elena Vitali");
        set("MainData", "TitNascita_Text", "Treviso");
        set("MainData", "TitPSWD_Text", "s3greta!");
        set("MainData", "TitRagSog_Text", "Sig. Marco Bellin");
        set("MainData", "TitUID_Text", "mbellin");
        set("MainData", "TitData_Date", "25569");
        set("MainData", "Initialized", initialized);
    }

    QTemporaryDir dir;
};
