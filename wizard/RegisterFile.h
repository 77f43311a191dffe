#pragma once

#include "reports/TableDocumentExport.h"

#include <QString>
#include <optional>

// Where and in which format a register is exported: the file dialog (core::FileDialog) offering PDF, RTF,
// ODT, HTML, ODS and CSV, with a name proposed from the document's in the folder used last. A name typed
// with one of these extensions says the format whatever the filter; any other name takes the filter's
// format and extension.
class RegisterFile
{
public:
    struct Choice
    {
        QString path;
        TableDocumentExport::Format format;
    };

    // Nothing when the user cancelled.
    static std::optional<Choice> ask(const QString& caption, const QString& documentName);
    // The filters offered, in the order of TableDocumentExport::extensions().
    static QStringList filters();
};
