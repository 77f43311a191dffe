#pragma once

#include <QString>
#include <QStringList>

class TDMMain;

namespace db {
class Dataset;
}
namespace richtext {
class RtfDocument;
}

// Fills the DPS template from the data module: the merge fields, then the five measure lists, then the five
// tables, each at its bookmark. Works on the in-memory document only; neither the template file nor the
// resource is written. Every dataset it opens is closed again on every path; Anagrafica, which lives as
// long as the connection, is only read.
class DpsComposer
{
public:
    // One data table of the DPS: where it goes, where its rows come from and which columns it shows.
    struct TableLayout
    {
        QString bookmark;
        QString name; // the table's name in the document (a bookmark around it)
        db::Dataset* dataset = nullptr;
        QStringList headers;
        QStringList fields; // one per header
    };

    explicit DpsComposer(TDMMain& dm);

    // The author's name and qualification come from this settings file instead of the program's one.
    void setSettingsFile(const QString& path) { m_settingsFile = path; }

    // "dps/documento_programmatico.wpt": the template the user edited or restored, where it is read from
    // (see core::ProgramFolder::file()).
    static QString templatePath();
    // Where an edited or restored template is written: the same file, or the user's copy of it when the
    // program folder is shared.
    static QString editableTemplatePath();
    // Loads the resource of type "DOCUMENTS" with this name. A missing or empty resource leaves the document
    // untouched and gives false.
    static bool LoadDPSResource(const QString& name, richtext::RtfDocument& document);
    // Loads the file at `path`, the format told by the content. Throws core::Error when the file cannot be
    // read or is not valid RTF (with the byte offset of the problem); the document is then empty.
    static void LoadDPSFile(const QString& path, richtext::RtfDocument& document);
    // The template file when it exists, else the resource "DPS".
    static void LoadTemplate(richtext::RtfDocument& document);

    // Merges every merge field, then inserts the measure lists and the tables. Database errors propagate
    // after the dataset of the current step was closed; what was done before stays in the document.
    void ComposeDPS(richtext::RtfDocument& document);

    // The text of the merge field `fieldName` (compared with A-Z folded to lower case); false, leaving
    // `contents` alone, for a name that is not one of ours.
    bool WPMailMergeGetText(const QString& fieldName, QString& contents);

    // The measures of kind `tipo` in the order of ORDINE, one bulleted paragraph per line, inside the
    // bookmark. Nothing happens when there is no measure or no bookmark.
    void InsertMeasureList(const QString& tipo, richtext::RtfDocument& document, const QString& bookmark);

    // The table after the bookmark's paragraph: a shaded header row and one row per dataset row. A missing
    // bookmark leaves the dataset unopened; an empty dataset inserts nothing.
    void InsertTable(richtext::RtfDocument& document, const TableLayout& layout);

    // The five tables in the order of composition.
    QList<TableLayout> tableLayouts();

private:
    QString anagrafica(const QString& field);
    QString author(const QString& key);

    TDMMain& m_dm;
    QString m_settingsFile;
};
