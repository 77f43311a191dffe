#pragma once

#include "report/TableDocument.h"

#include <QDateTime>

class TDMMain;

// The register of personal-data breaches (GDPR art. 33(5)) of the current project: one row per breach in
// order of discovery, with its facts, its effects, the measures, the notification to the Garante with the
// 72-hour term (BreachDeadline) and the communication to the data subjects (art. 34). No window: the breach
// window's preview and export and tutelio-genera take this document (see TableDocumentExport).
class BreachRegister
{
public:
    // Reads the current project in the data module's transaction. An open term is judged at `now`. A
    // database of an earlier schema has no breach table: the register is then empty. Throws core::Error or
    // db::DbError.
    static report::TableDocument build(TDMMain& dm, const QDateTime& now = QDateTime::currentDateTime());
};
