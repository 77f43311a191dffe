/*
 * Writes a paged layout to PDF or OpenDocument text. Each path overload writes through a
 * QSaveFile, so the target is replaced only when commit() succeeds, and delegates the content to
 * the device overload.
 */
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
    toPdf(layout, file);
    if (!file.commit())
        throw core::FileError::cannotWrite(file);
}

void RtfExport::toPdf(const RtfPagedLayout& layout, QIODevice& device)
{
    QPdfWriter writer(&device);
    // 1200 dots per inch sets the resolution of the coordinates the layout paints with on this
    // writer.
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Tutelio"));
    writer.setTitle(layout.body()->metaInformation(QTextDocument::DocumentTitle));
    layout.print(writer);
}

void RtfExport::toOdt(const RtfPagedLayout& layout, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw core::FileError::cannotWrite(file);
    try {
        toOdt(layout, file);
    } catch (const core::Error& e) {
        throw cannotWrite(path, e.message());
    }
    if (!file.commit())
        throw core::FileError::cannotWrite(file);
}

void RtfExport::toOdt(const RtfPagedLayout& layout, QIODevice& device)
{
    const QByteArray odt = RtfOdtWriter::write(layout);
    // A short write means the device failed. Its own error text becomes the message.
    if (device.write(odt) != odt.size())
        throw core::Error(device.errorString());
}

} // namespace richtext
