/*
 * Builds the save dialog's filters from the export formats and turns the dialog's answer into a
 * path with a definite format.
 */
#include "RegisterFile.h"

#include "core/FileDialog.h"
#include "documents/DocumentFiles.h"

#include <QFileInfo>

namespace {

// By extension, as TableDocumentExport names them.
QString filterOf(const QString& extension)
{
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("Documento PDF (*.pdf)");
    if (extension == QLatin1String("rtf"))
        return QStringLiteral("Documento RTF (*.rtf)");
    if (extension == QLatin1String("odt"))
        return QStringLiteral("Documento ODT (*.odt)");
    if (extension == QLatin1String("html"))
        return QStringLiteral("Pagina web (*.html)");
    if (extension == QLatin1String("ods"))
        return QStringLiteral("Foglio di calcolo ODS (*.ods)");
    if (extension == QLatin1String("csv"))
        return QStringLiteral("Testo CSV separato da punto e virgola (*.csv)");
    // An extension without its own description still gets a pattern. Every extension thus yields
    // one filter, and filters() keeps the same indexes as extensions().
    return QStringLiteral("(*.%1)").arg(extension);
}

} // namespace

QStringList RegisterFile::filters()
{
    QStringList result;
    for (const QString& extension : TableDocumentExport::extensions())
        result << filterOf(extension);
    return result;
}

std::optional<RegisterFile::Choice> RegisterFile::ask(const QString& caption, const QString& documentName)
{
    const QStringList extensions = TableDocumentExport::extensions();
    const QStringList offered = filters();
    const std::optional<core::FileDialog::Choice> chosen = core::FileDialog::getSaveFileName(
        caption, DocumentFiles::proposal(documentName, extensions.constFirst()), offered,
        offered.constFirst());
    if (!chosen)
        return std::nullopt;
    // A recognised extension typed by the user wins: "reg.pdf" saved under the CSV filter stays a
    // PDF.
    if (const std::optional<TableDocumentExport::Format> typed = TableDocumentExport::formatOf(chosen->path))
        return Choice{chosen->path, *typed};
    // indexOf gives -1 for a filter not among those offered, and clamping turns that into the
    // first format. With the fifth filter chosen, "registro" gets the fifth extension, e.g.
    // "registro.ods".
    const int index = std::max(0, int(offered.indexOf(chosen->filter)));
    const QString path = chosen->path + QLatin1Char('.') + extensions.at(index);
    return Choice{path, *TableDocumentExport::formatOf(path)};
}
