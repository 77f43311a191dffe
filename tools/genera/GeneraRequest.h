#pragma once

#include "core/DocumentFormat.h"
#include "core/FileRights.h"
#include "richtext/RtfDocument.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDMMain;
namespace db {
class Connection;
} // namespace db

// What one run of tutelio-genera is asked for, read from its command line, and the steps that both of its
// executables take: tutelio-genera itself (QtCore only) serves the DPS as RTF, and hands every other output
// (the DPS as PDF or ODT, the letters, the user list, the GDPR documents in any format) to tutelio-impagina
// beside it, with the same command line.
class GeneraRequest
{
public:
    using Format = core::DocumentFormat::Format;

    QString db, output, templateFile, settings;
    // dps, lettere, utenti, registro (of processing activities), violazioni (the breach register) or
    // autorizzazioni
    QString document = QStringLiteral("dps");
    bool responsabile = false;

    static const char* usage();
    // What --help prints: the usage, every option and the exit codes.
    static QString help();

    // Every option once, each with its value; nothing else. Empty, with `problem` set (Italian), when the
    // command line is wrong.
    static std::optional<GeneraRequest> parse(const QStringList& args, QString& problem);

    // Told by the output's extension: .pdf, .odt, .html or .htm, .ods, .csv; anything else is RTF.
    Format format() const;
    bool isDps() const { return document == QLatin1String("dps"); }
    // The register of processing activities or the breach register: tables, in every format.
    bool isTableDocument() const
    {
        return document == QLatin1String("registro") || document == QLatin1String("violazioni");
    }
    // Whether the output is laid out on pages or drawn by the report engine, which needs QtGui.
    bool needsPages() const { return !isDps() || format() != Format::Rtf; }

    // The settings file given, or else the program's.
    QString settingsPath() const;
    // Opens `connection` on the database asked for: the file of --db (made absolute; core::Error when there
    // is no such file), a server's "host:path" given to --db, or without --db the server database that the
    // settings file names ([Database], db::DatabaseLocation). Throws core::Error or db::DbError.
    void openDatabase(db::Connection& connection) const;
    // Opens the data module's connection as above and reads the database as it is: a file of an older
    // schema is not updated, what it lacks reads as empty (TDMMain::ReadOlderSchema). What the tools
    // read through the data module is opened this way.
    void openDatabase(TDMMain& dm) const;
    // The DPS of the database, composed from the template file given or else the embedded one, with the
    // author from the settings file given or else the program folder's tutelio.ini. The database is read as
    // it is: no schema update, no first-run seeding. Throws core::Error or db::DbError.
    richtext::RtfDocument composeDps() const;

    // Writes `bytes` to `path` in one piece (a failed write leaves the old file); throws core::Error.
    static void writeFile(const QString& path, const QByteArray& bytes,
                          core::FileRights::Readers readers = core::FileRights::Readers::AsUmask);

    // One run of either executable: reads the command line and does `work` with the request. Returns the
    // exit code: 0 done, 1 an error (its Italian message on stderr; the engine's text, when there is one, in
    // the system log), 2 a wrong command line (the problem and the usage on stderr). --help or --version
    // anywhere on the command line prints the help or the version on stdout instead, with exit code 0. Every
    // message speaks as tutelio-genera: the user started that.
    static int run(const QStringList& args, const std::function<void(const GeneraRequest&)>& work);
};
