/*
 * Fills an RTF template in memory from the data module. LoadTemplate picks the user's template
 * file, or the built-in resource when no file exists. ComposeDPS then runs three steps in order:
 * it replaces merge field results with text from WPMailMergeGetText, inserts the lists named in
 * kMeasureLists, and inserts the tables from tableLayouts, each at its bookmark. Merge text comes
 * from the Anagrafica dataset, from the role holders of TDMMain, or from the author settings. Each
 * list and table reopens its own dataset, and a DatasetCloser closes it again on return or throw.
 */
#include "DpsComposer.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/Resources.h"
#include "core/SettingsFile.h"
#include "core/WholeFile.h"
#include "data/TDMMain.h"
#include "db/DatasetCloser.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfFieldInstruction.h"

#include <QDate>
#include <QFile>

namespace {

// Bookmark and measure kind of the five lists, in the order they are inserted.
constexpr const char* kMeasureLists[][2] = {
    {"contromisure1", "CONTROMISUREFISICO"},
    {"contromisure2", "CONTROMISUREPROCEDURE"},
    {"misure1", "ELETTRONICA"},
    {"password", "PASSWORD"},
    {"strumenti", "STRUMENTI"},
};

// The shading given to each header cell in InsertTable.
constexpr richtext::RtfColor kHeaderShading{250, 249, 225};

// Converts one dataset value into the text of a list item or table cell. A null value gives empty
// text. A date is written as two-digit day, two-digit month and four-digit year, separated by
// slashes. Any other value gives QVariant's string form.
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

} // namespace

// Only a reference is kept, so the data module must outlive the composer.
DpsComposer::DpsComposer(TDMMain& dm) : m_dm(dm) {}

QString DpsComposer::templatePath()
{
    return core::ProgramFolder::file(QStringLiteral("dps/documento_programmatico.wpt"));
}

QString DpsComposer::editableTemplatePath()
{
    return core::ProgramFolder::dataFile(QStringLiteral("dps/documento_programmatico.wpt"));
}

bool DpsComposer::LoadDPSResource(const QString& name, richtext::RtfDocument& document)
{
    const std::optional<QByteArray> bytes = core::Resources::find(QStringLiteral("DOCUMENTS"), name);
    if (!bytes)
        return false;
    // The parse result decides the return value, so a resource that is found but is not valid RTF
    // also gives false.
    return document.load(*bytes).ok();
}

void DpsComposer::LoadDPSFile(const QString& path, richtext::RtfDocument& document)
{
    const QByteArray bytes = core::WholeFile::readOrThrow(path);
    // The model's own save format is RTF, so whatever the editor saved and what a restore wrote read alike.
    const richtext::RtfParseResult result = document.load(bytes);
    // The error carries the parser's message and the byte offset where parsing stopped, so the
    // message can point at the bad spot.
    if (!result)
        throw core::Error(
            QStringLiteral("Il modello \"%1\" non può essere letto. %2").arg(path, result.message()),
            result.offset);
}

void DpsComposer::LoadTemplate(richtext::RtfDocument& document)
{
    const QString path = templatePath();
    // Existence alone picks the source, so a template file that is present but unreadable throws
    // from LoadDPSFile instead of falling back to the resource.
    if (QFile::exists(path))
        LoadDPSFile(path, document);
    else
        LoadDPSResource(QStringLiteral("DPS"), document);
}

void DpsComposer::ComposeDPS(richtext::RtfDocument& document)
{
    // Handles stay valid while other fields change, so one reading pass serves the whole merge. A field that
    // stood in the result of a merged field around it went with that result.
    for (const richtext::RtfMergeField& field : document.mergeFields()) {
        QString text;
        // A name WPMailMergeGetText does not know leaves that field's current result untouched in
        // the document.
        if (document.contains(field) && WPMailMergeGetText(field.name(), text))
            document.setMergeFieldResult(field, text);
    }
    // Each call reopens Misure with its own TIPO, so the lists go in kMeasureLists order, and all
    // of them go before the tables.
    for (const auto& [bookmark, tipo] : kMeasureLists)
        InsertMeasureList(QString::fromLatin1(tipo), document, QString::fromLatin1(bookmark));
    for (const TableLayout& layout : tableLayouts())
        InsertTable(document, layout);
}

QString DpsComposer::anagrafica(const QString& field)
{
    db::Dataset& a = m_dm.Anagrafica;
    // An inactive or empty dataset, or a column the dataset lacks, gives empty text, so the merge
    // field shows nothing instead of raising an error.
    if (!a.isActive() || a.isEmpty() || !a.hasField(field))
        return QString();
    // A date reads in the short date format (dd/mm/yyyy), whatever display format the field carries.
    return a.fieldByName(field).asString();
}

QString DpsComposer::author(const QString& key)
{
    // Without a settings file the author comes from the data module. The key RedRagSoc_Text gives
    // GetRedattore, and any other key gives GetRedattoreQualifica.
    if (m_settingsFile.isEmpty())
        return key == QLatin1String("RedRagSoc_Text") ? m_dm.GetRedattore() : m_dm.GetRedattoreQualifica();
    // The file is read again on every call. A key missing from the MainData section gives empty
    // text.
    const core::SettingsFile settings(m_settingsFile);
    return core::SettingsFile::find(settings.readSection(QStringLiteral("MainData")), key)
        .value_or(QString());
}

bool DpsComposer::WPMailMergeGetText(const QString& fieldName, QString& contents)
{
    // All keys of both tables below are lower case, so the folded name matches however the
    // template cased the field.
    const QString name = richtext::RtfFieldInstruction::foldCase(fieldName);
    static const QHash<QString, QString> company = {
        {"emissione", "EMISSIONE"}, {"ragsoc", "RAGSOC"}, {"ragsoc2", "RAGSOC2"},
        {"indirizzo", "INDIRIZZO"}, {"cap", "CAP"},       {"localita", "LOCALITA"},
        {"provincia", "PROVINCIA"},
    };
    // Maps each merge field name to the number passed to GetRoleHolders.
    static const QHash<QString, int> roles = {
        {"titolare", 1},        {"trattamento", 2},    {"sicurezza", 3},
        {"custodepassword", 5}, {"amministratore", 4}, {"assistenza", 6},
    };
    // Every known name returns true even when its value is empty, so the field's result is then
    // replaced by empty text.
    if (const auto column = company.constFind(name); column != company.cend()) {
        contents = anagrafica(*column);
        return true;
    }
    if (const auto role = roles.constFind(name); role != roles.cend()) {
        contents = m_dm.GetRoleHolders(*role);
        return true;
    }
    if (name == QLatin1String("redattore")) {
        contents = author(QStringLiteral("RedRagSoc_Text"));
        return true;
    }
    if (name == QLatin1String("redattorequalifica")) {
        contents = author(QStringLiteral("RedQLF_Text"));
        return true;
    }
    return false;
}

void DpsComposer::InsertMeasureList(const QString& tipo, richtext::RtfDocument& document,
                                    const QString& bookmark)
{
    db::Dataset& misure = m_dm.Misure;
    // The dataset is closed before the parameter is set so that the new TIPO takes effect on open.
    // The closer closes it again on return or when a database call throws.
    misure.close();
    db::DatasetCloser closer(misure);
    misure.setParameter(QStringLiteral("TIPO"), tipo);
    misure.open();
    if (misure.isEmpty())
        return;
    // The column index is looked up once, and each row then reads its value by index.
    const int column = misure.fieldIndex(QStringLiteral("MISURA"));
    QStringList texts;
    for (int row = 0; row < misure.recordCount(); ++row)
        texts << cellText(misure.value(row, column));
    document.insertBulletedParagraphs(bookmark, texts);
}

void DpsComposer::InsertTable(richtext::RtfDocument& document, const TableLayout& layout)
{
    // The bookmark is checked before the dataset is opened, so a template without it runs no
    // query.
    if (!document.hasBookmark(layout.bookmark))
        return;
    db::Dataset& dataset = *layout.dataset;
    dataset.close();
    db::DatasetCloser closer(dataset);
    dataset.open();
    if (dataset.isEmpty())
        return;

    richtext::RtfNewTable newTable;
    newTable.name = layout.name;
    // The header decides the column count. Each data row gets one cell per field, so fields must
    // match headers one for one.
    newTable.columns = int(layout.headers.size());
    QList<richtext::RtfNewTable::Cell> header;
    for (const QString& text : layout.headers) {
        richtext::RtfNewTable::Cell cell;
        cell.text = text;
        cell.bold = true;
        // Only header cells are marked protected; data cells keep the default.
        cell.isProtected = true;
        cell.shading = kHeaderShading;
        cell.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        header << cell;
    }
    newTable.rows << header;
    // One pass over the rows in memory: each cell reads its row directly instead of walking from the first.
    QList<int> columns;
    for (const QString& field : layout.fields)
        columns << dataset.fieldIndex(field);
    for (int row = 0; row < dataset.recordCount(); ++row) {
        QList<richtext::RtfNewTable::Cell> cells;
        for (const int column : columns) {
            richtext::RtfNewTable::Cell cell;
            // A field the dataset lacks has a negative index and gives an empty cell, so every row
            // stays as wide as the header.
            cell.text = column < 0 ? QString() : cellText(dataset.value(row, column));
            cell.alignment = Qt::AlignLeft | Qt::AlignTop;
            cells << cell;
        }
        newTable.rows << cells;
    }
    document.insertTableAfterBookmark(layout.bookmark, newTable);
}

QList<DpsComposer::TableLayout> DpsComposer::tableLayouts()
{
    // The entries are listed in composition order, with headers and fields of equal length: six,
    // three, four, three and five columns. Headers with accented letters go through fromUtf8.
    return {
        {"tabella1",
         "Tabella11",
         &m_dm.tabella11,
         {QString::fromUtf8("Finalità perseguita o attività svolta"), "Categorie di interessati",
          "Natura dei dati trattati", "Struttura di riferimento",
          "Altre strutture che concorrono al trattamento", "Descrizione degli strumenti utilizzati"},
         {"FINALITA", "INTERESSATI", "NATURA", "STRUTTURA", "STRUTTURA1", "STRUMENTI"}},
        {"tabella2",
         "Tabella12",
         &m_dm.tabella12,
         {"Struttura", "Trattamenti effettuati dalla struttura",
          QString::fromUtf8("Descrizione dei compiti e delle responsabilità della struttura")},
         {"STRUTTURA", "DATI_TRATTATI", "COMPITI"}},
        {"tabella3",
         "Tabella13",
         &m_dm.tabella13,
         {"Cognome e Nome", "Struttura di riferimento", "Strumenti utilizzati",
          QString::fromUtf8("Responsabilità aggiuntive")},
         {"RAGSOC", "STRUTTURA", "STRUMENTI", "RESP_AGGIUNTIVA"}},
        {"tabella31",
         "Tabella31",
         &m_dm.tabella31,
         {QString::fromUtf8("Connettività"), "Apparecchiature di comunicazione", "Provider"},
         {"CONNESSIONE", "APPARECCHIO", "PROVIDER"}},
        {"tabella32",
         "Tabella32",
         &m_dm.Tabella32,
         {"Identificatico del PC", "Tipo PC", "Sistema operativo", "Software utilizzato", "Rete"},
         {"CODICE", "TIPO", "OS", "SW", "CONNESSIONE"}},
    };
}
