// tutelio-genera [--db FILE.fdb] --output OUT.rtf|OUT.pdf|OUT.odt|OUT.html [--document dps|lettere|utenti]
//                [--responsabile] [--template FILE] [--settings FILE.ini]
// tutelio-genera --help | --version
//
// Writes the DPS of a database file, composed by the same code as the document window: RTF as composed, or
// PDF and ODT through the same paged rendering the window prints with (the format told by the extension).
// With --document lettere or utenti it writes the letters of appointment or the list of users and passwords
// as the preview does (RTF, PDF or HTML); --responsabile has the letters conferred by the responsabile.
// Without --db it reads the server database the settings file names. The database is opened as it is: no
// schema update and no first-run seeding, so a file can be checked without being changed. Errors go to stderr in Italian with exit code 1; a wrong command line gives exit
// code 2.
//
// This executable loads QtCore only and serves the DPS as RTF itself, the common case of offices that
// prepare many documents. Everything that needs fonts and a paint engine is done by tutelio-impagina from
// the program folder, which replaces this process (same process, arguments, streams and exit code).
#include "GeneraRequest.h"
#include "OutputFile.h"
#include "core/Error.h"
#include "core/ItalianLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Replaces the process with tutelio-impagina, given `arguments` (the command line as it came, without the
// program name); returns only by throwing when that failed.
[[noreturn]] void handOver(std::vector<char*> arguments)
{
    const QString helper =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tutelio-impagina"));
    const QByteArray path = QFile::encodeName(helper);
    arguments.insert(arguments.begin(), const_cast<char*>(path.constData()));
    arguments.push_back(nullptr);
    ::execv(path.constData(), arguments.data());
    const int error = errno;
    throw core::Error(QStringLiteral("Impossibile avviare \"%1\": %2")
                          .arg(helper, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

int main(int argc, char** argv)
{
    // the command line as given, before the application object may take options of its own out of it
    const std::vector<char*> arguments(argv + 1, argv + argc);
    // First of all: a signal at any moment ends the tool without a partial output file.
    OutputFile::installSignalHandlers();
    QCoreApplication app(argc, argv);
    // The same locale as the program's, whatever the system's: what it writes reads alike.
    core::ItalianLocale::install();
    return GeneraRequest::run(app.arguments().mid(1), [&](const GeneraRequest& request) {
        if (request.needsPages())
            handOver(arguments);
        GeneraRequest::writeFile(request.output, request.composeDps().toRtf());
    });
}
