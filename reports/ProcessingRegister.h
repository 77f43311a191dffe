#pragma once

#include "report/TableDocument.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDMMain;

// The register of processing activities of the titolare (GDPR art. 30(1)) from the data typed into the
// wizard: one row per processing operation of the current project, the titolare's data in the heading, the
// system administrators and the security measures in tables of their own. An item the article asks for and
// the database lacks prints as "da compilare". No window: the register window, its preview and export and
// tutelio-genera all take this document (see TableDocumentExport for the files).
class ProcessingRegister
{
public:
    // The names of the tables of the document, in order.
    static const QString& registerSheet();
    static const QString& administratorsSheet();
    static const QString& measuresSheet();

    // Reads the current project (Projects' current row) in the data module's transaction: what the windows
    // posted is included, what they still hold in editing is not. Throws core::Error or db::DbError.
    static report::TableDocument build(TDMMain& dm);

    // The art. 30 items a processing operation still lacks, by their names in the register's columns
    // ("Categorie di dati personali", ...), empty when it is complete. `value` gives a TRATTAMENTO column
    // of the row by name (NATURA_ID, FINALITA, BASE_GIURIDICA, ...; NULL or "" for an empty one), so that the
    // window can judge the row it shows by the same rule as the register.
    static QStringList missingItems(const std::function<QVariant(const QString& column)>& value);

    // GDPR art. 6(1) by its letter ('a' to 'f'), art. 9(2) by its letter ('a' to 'j') or "10" for art. 10,
    // as the register prints them; "" for an unknown code.
    static QString article6(const QString& letter);
    static QString specialCategories(const QString& code);
    // Whether a nature of the data (NATURA_DATI.ID) is sensitive, health or judicial data, which need a
    // condition of art. 9(2) or art. 10 beside the legal basis.
    static bool needsSpecialBasis(int naturaId);

    // The titolare's lines of a heading: name and address, tax codes, legal representative, contacts
    // ("da compilare" when there is none), DPO, representative and joint controllers.
    static QStringList controllerHeading(TDMMain& dm);

    // The functions of every person of the project from the assignments of the task page (structure,
    // tools, responsibilities), one line per assignment, by the person's key; persons without an
    // assignment are absent.
    static QHash<qint64, QString> functionsByPerson(TDMMain& dm);
};
