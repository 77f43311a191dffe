#include "RtfExport.h"

#include "RtfOdtWriter.h"
#include "RtfPagedLayout.h"
#include "core/Error.h"
#include "core/FileError.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace richtext {

namespace {

core::Error cannotWrite(const QString& path, const QString& why)
{
    return core::Error(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, why));
}

} // namespace

void RtfExport::toPdf(const RtfPagedLayout& layout, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw core::FileError::cannotWrite(file);
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tutelio"));
        writer.setTitle(layout.body()->metaInformation(QTextDocument::DocumentTitle));
        layout.print(writer);
    }
    if (!file.commit())
        throw core::FileError::cannotWrite(file);
}

void RtfExport::toOdt(const RtfPagedLayout& layout, const QString& path)
{
    QByteArray odt;
    try {
        odt = RtfOdtWriter::write(layout);
    } catch (const core::Error& e) {
        throw cannotWrite(path, e.message());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(odt) != odt.size() || !file.commit())
        throw core::FileError::cannotWrite(file);
}

} // namespace richtext
