/*
 * Builds the names and paths proposed when a document is saved or printed to a file, and records
 * the folder last written to. Names come from the company row of the data module. fileName() turns
 * such a name into a valid file name, and proposal() joins folder(), that name and an extension.
 * remember() stores the folder in the settings file under kSection and kKey, which folder() reads
 * back first.
 */
#include "DocumentFiles.h"

#include "core/SettingsFile.h"
#include "data/TDMMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// The company's name as its row holds it now (a change not yet posted included); empty without a row.
QString company(TDMMain& dm)
{
    if (!dm.Anagrafica.isActive() || dm.Anagrafica.isEmpty())
        return {};
    return dm.Anagrafica.fieldByName(QStringLiteral("RAGSOC")).asString().simplified();
}

QString named(const QString& document, const QString& company)
{
    // For example, "Lettere di incarico" with company "Rossi" gives "Lettere di incarico - Rossi";
    // an empty company leaves the document name alone.
    return company.isEmpty() ? document : document + QStringLiteral(" - ") + company;
}

} // namespace

QString DocumentFiles::dpsName(TDMMain& dm)
{
    QString year;
    if (dm.Anagrafica.isActive() && !dm.Anagrafica.isEmpty())
        year = dm.Anagrafica.fieldByName(QStringLiteral("ANNO_DPS")).asString().simplified();
    // A blank or missing ANNO_DPS gives plain "DPS", not "DPS " with a trailing blank.
    return named(year.isEmpty() ? QStringLiteral("DPS") : QStringLiteral("DPS ") + year, company(dm));
}

QString DocumentFiles::lettersName(TDMMain& dm)
{
    return named(QStringLiteral("Lettere di incarico"), company(dm));
}

QString DocumentFiles::usersName(TDMMain& dm)
{
    return named(QStringLiteral("Utenti e password"), company(dm));
}

QString DocumentFiles::fileName(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    // simplified() also trims and folds runs of blanks, so "a:b" becomes "a b", and a name made
    // only of refused characters becomes empty.
    out = out.simplified();
    // A name of dots alone would name the folder itself or its parent.
    if (out.isEmpty() || out.count(u'.') == out.size())
        return QStringLiteral("Documento");
    return out;
}

QString DocumentFiles::folder()
{
    const QString remembered =
        core::SettingsFile().readString(QLatin1String(kSection), QLatin1String(kKey), QString());
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return QDir::cleanPath(remembered);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

QString DocumentFiles::proposal(const QString& name, const QString& extension)
{
    return folder() + QLatin1Char('/') + fileName(name) + QLatin1Char('.') + extension;
}

void DocumentFiles::remember(const QString& filePath)
{
    const QString dir = QFileInfo(filePath).absolutePath();
    core::SettingsFile settings;
    // The file is written only when the folder differs, so repeated saves into one folder leave
    // the settings file untouched.
    if (settings.readString(QLatin1String(kSection), QLatin1String(kKey), QString()) != dir)
        settings.writeString(QLatin1String(kSection), QLatin1String(kKey), dir);
}

void DocumentFiles::proposeFile(QPrintDialog& dialog, const QString& name)
{
    if (dialog.printer() && !dialog.printer()->outputFileName().isEmpty())
        return;
    // The dialog's file field, by the name the dialog gives it; a dialog without one is left as it is.
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        field->setText(proposal(name, QStringLiteral("pdf")));
}

void DocumentFiles::rememberPrinted(const QPrinter& printer)
{
    // Only PDF output to a named file is remembered; printing to paper leaves the remembered
    // folder as it was.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        remember(printer.outputFileName());
}
