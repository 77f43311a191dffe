/*
 * Edits the register of processing activities: the company's contact fields on the data module's
 * Anagrafica row, and the art. 30 items of the current Trattamento row. The constructor opens
 * whichever of the four datasets it needs are not already open, and builds the company box, a list
 * grid and a scrolling form. It then hooks Trattamento's signals to updateCount and updateCurrent,
 * so the completeness count, the colours and the current-row summary follow every change. Pending
 * edits are posted when focus leaves the company box, before a preview or an export (postAll), and
 * on any close (done). A refused post or commit keeps the dialog open. The destructor closes only
 * the datasets this dialog opened.
 */
#include "TRegistroTrattamenti.h"

#include "RegisterWindow.h"

#include "core/ErrorReport.h"
#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "reports/ProcessingRegister.h"
#include "widgets/DBChoiceBox.h"
#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"
#include "widgets/DataSource.h"
#include "wizard/PendingEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

using namespace widgets;

namespace {

// Text colour for a row or count that still lacks items; kComplete is used once nothing is
// missing.
const QColor kIncomplete(176, 0, 0);
const QColor kComplete(0, 110, 0);

// Returns an empty string when the field is not in the dataset or the row is negative (no current
// row), so callers need no checks of their own.
QString text(const db::Dataset& dataset, int row, const char* field)
{
    const int index = dataset.fieldIndex(QLatin1String(field));
    return index < 0 || row < 0 ? QString() : dataset.value(row, index).toString();
}

// The art. 30 items the row lacks, by the register's own rule; an edit not yet posted counts.
QStringList missing(const db::Dataset& dataset, int row)
{
    // The register's rule asks for values by column name. This lookup answers with a null QVariant
    // for an unknown column or a negative row, and that null is what missingItems then judges.
    return ProcessingRegister::missingItems([&](const QString& column) {
        const int index = dataset.fieldIndex(column);
        return index < 0 || row < 0 ? QVariant() : dataset.value(row, index);
    });
}

int naturaOf(const db::Dataset& dataset, int row)
{
    // An empty or non-numeric NATURA_ID, or no row at all, gives 0, which ends in the default case
    // of proposedCategories.
    return text(dataset, row, "NATURA_ID").toInt();
}

// The categories of personal data a row of this nature (NATURA_DATI.ID of the shipped list) usually holds,
// offered when the row has none; empty for a nature the program does not know.
QString proposedCategories(int naturaId)
{
    switch (naturaId) {
    case 1:
        return QStringLiteral(
            "Dati anonimi o aggregati, non riferibili a persone identificate o identificabili");
    case 2:
        return QStringLiteral("Dati anagrafici e di contatto; dati identificativi e amministrativi");
    case 3:
        return QStringLiteral("Dati anagrafici e di contatto (nome, indirizzo, telefono, e-mail)");
    case 4:
        return QStringLiteral("Dati anagrafici e di contatto; dati di categorie particolari (art. 9 GDPR) o "
                              "relativi a condanne penali e reati (art. 10 GDPR)");
    case 5:
        return QStringLiteral("Dati anagrafici e di contatto; dati relativi alla salute (art. 9 GDPR)");
    default:
        return QString();
    }
}

// The codes with the register's own wording of each.
QList<DBChoiceBox::Choice> choices(const QStringList& codes, QString (*label)(const QString&))
{
    // Keeps the order of codes; each code is paired with label(code) as its text.
    QList<DBChoiceBox::Choice> result;
    for (const QString& code : codes)
        result.append({code, label(code)});
    return result;
}

DBTextEdit* line(DataSource* source, const char* field, const char* name)
{
    // The editor is created without a parent; it belongs to whatever widget it is later placed in.
    auto* edit = new DBTextEdit(source, QLatin1String(field));
    edit->setObjectName(QLatin1String(name));
    return edit;
}

void bold(QLabel* label)
{
    // Copying the label's own font keeps its family and size, so only the weight changes.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

} // namespace

const QString& TRegistroTrattamenti::caption()
{
    // Built on first use and kept for the program's life; the same text titles the window, the
    // preview and the export.
    static const QString text = QStringLiteral("Registro dei trattamenti");
    return text;
}

TRegistroTrattamenti::TRegistroTrattamenti(TDMMain& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), dsAnagrafica(new DataSource(&dm.Anagrafica, this)),
      dsTrattamento(new DataSource(&dm.Trattamento, this)), dsNatura(new DataSource(&dm.Natura, this)),
      dsStruttura(new DataSource(&dm.Struttura, this)), FS(this, QStringLiteral("RegistroTrattamenti"), true)
{
    RegisterWindow::setUp(*this, QStringLiteral("RegistroTrattamenti"), caption());

    // The lists first, so that the editors find their columns; a page keeps open what it has open.
    for (db::Dataset* dataset : {&m_dm.Anagrafica, &m_dm.Natura, &m_dm.Struttura, &m_dm.Trattamento}) {
        // A dataset that was already active is skipped and never added to m_opened, so the
        // destructor never closes a dataset it found open.
        if (dataset->isActive())
            continue;
        dataset->open();
        // Prepending keeps m_opened newest first. For example, opening Natura and then Trattamento
        // gives [Trattamento, Natura], so the destructor closes them in reverse order of opening.
        m_opened.prepend(dataset);
    }

    QVBoxLayout* layout = RegisterWindow::frame(*this);
    Titolare = new QGroupBox(QStringLiteral("Titolare del trattamento"), this);
    Titolare->setObjectName(QStringLiteral("Titolare"));
    // A Maximum vertical policy keeps the box at its size hint, so any extra height goes to the
    // splitter below it.
    Titolare->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    createCompany(Titolare);
    layout->addWidget(Titolare);

    // Two fifths for the list, the rest for the form, whatever the editors would prefer.
    Splitter = RegisterWindow::addSplit(*this, layout, createList(), createForm(), 2000, 3000);

    // Preview and export run Anteprima and Esporta, and each of those posts pending edits before
    // building the register.
    const RegisterWindow::Buttons buttons = RegisterWindow::addButtons(
        *this, layout, [this] { Anteprima(); }, [this] { Esporta(); });

    // Tab walks the company's fields, the list, the row's items, then the buttons.
    const QList<QWidget*> chain = {Email,
                                   Pec,
                                   Telefono,
                                   Rappresentante,
                                   DpoNome,
                                   DpoContatti,
                                   Contitolari,
                                   Trattamenti,
                                   BaseGiuridica,
                                   BaseParticolari,
                                   BaseNote,
                                   Trasferimenti,
                                   Garanzie,
                                   CategorieDati,
                                   Proponi,
                                   Destinatari,
                                   TerminiCancellazione,
                                   buttons.preview,
                                   buttons.exportFile,
                                   buttons.close};
    RegisterWindow::chainTabs(chain);

    db::Dataset& trattamento = m_dm.Trattamento;
    // Inserting, removing, resetting or changing rows can change how many rows are complete, so
    // these refresh both the count and the summary. A move of the current row or a state change
    // only affects the current row, so the two connections below refresh just that.
    const auto rowsChanged = [this] {
        updateCount();
        updateCurrent();
    };
    connect(&trattamento, &db::Dataset::rowsReset, this, rowsChanged);
    connect(&trattamento, &db::Dataset::rowInserted, this, rowsChanged);
    connect(&trattamento, &db::Dataset::rowRemoved, this, rowsChanged);
    connect(&trattamento, &db::Dataset::rowChanged, this, rowsChanged);
    connect(&trattamento, &db::Dataset::currentChanged, this, [this] { updateCurrent(); });
    connect(&trattamento, &db::Dataset::stateChanged, this, [this] { updateCurrent(); });
    // The company row is posted when the focus leaves its fields, as a page's row is when its page is left.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Both widgets must be non-null, so focus leaving the application, or arriving from
        // nowhere, posts nothing. Only a move from inside Titolare to a widget outside it posts,
        // so walking between the company's own fields keeps the row in edit.
        if (old && now && Titolare->isAncestorOf(old) && !Titolare->isAncestorOf(now))
            postCompany();
    });
    // The signals only fire on later changes; these two calls fill the count and the summary for
    // the state found at construction.
    updateCount();
    updateCurrent();

    // The opening size suits the screen; a placement the user left is restored over it when shown.
    RegisterWindow::place(*this, parent);
    FS.setActive(true);
    Email->setFocus();
}

TRegistroTrattamenti::~TRegistroTrattamenti()
{
    FS.formDestroying();
    for (db::Dataset* dataset : std::as_const(m_opened)) {
        // Each close is tried on its own, so one that throws does not keep the remaining datasets
        // open.
        try {
            dataset->close();
        } catch (const std::exception&) {
            // Closing reads nothing; a destructor must not throw over an error on its way.
        }
    }
}

void TRegistroTrattamenti::createCompany(QGroupBox* box)
{
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(4);
    RagioneSociale = new QLabel(box);
    RagioneSociale->setObjectName(QStringLiteral("RagioneSociale"));
    bold(RagioneSociale);
    RagioneSociale->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(RagioneSociale);
    CompanyNote = new QLabel(
        QStringLiteral("I dati principali della ditta non sono ancora compilati: compilarli nella pagina "
                       "\"Dati Principali\", poi aggiungere qui i contatti."),
        box);
    CompanyNote->setObjectName(QStringLiteral("CompanyNote"));
    CompanyNote->setWordWrap(true);
    layout->addWidget(CompanyNote);

    Email = line(dsAnagrafica, "EMAIL", "Email");
    Pec = line(dsAnagrafica, "PEC", "Pec");
    Telefono = line(dsAnagrafica, "TELEFONO", "Telefono");
    Rappresentante = line(dsAnagrafica, "RAPPRESENTANTE", "Rappresentante");
    DpoNome = line(dsAnagrafica, "DPO_NOME", "DpoNome");
    DpoContatti = line(dsAnagrafica, "DPO_CONTATTI", "DpoContatti");
    Contitolari = RegisterWindow::memo(dsAnagrafica, "CONTITOLARI", "Contitolari", 2);
    // The company's part stays as high as its fields need: the list and the form take the rest.
    Contitolari->setMaximumHeight(Contitolari->minimumHeight());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->addWidget(RegisterWindow::labelled(QStringLiteral("E-&mail"), Email, box, "EmailLabel"), 0, 0);
    grid->addWidget(RegisterWindow::labelled(QStringLiteral("&PEC"), Pec, box, "PecLabel"), 0, 1);
    grid->addWidget(RegisterWindow::labelled(QStringLiteral("&Telefono"), Telefono, box, "TelefonoLabel"), 0,
                    2);
    grid->addWidget(RegisterWindow::labelled(QStringLiteral("&Rappresentante nell'Unione (art. 27 GDPR)"),
                                             Rappresentante, box, "RappresentanteLabel"),
                    0, 3);
    grid->addWidget(RegisterWindow::labelled(QStringLiteral("Responsabile della protezione dei dati (&DPO)"),
                                             DpoNome, box, "DpoNomeLabel"),
                    1, 0);
    grid->addWidget(
        RegisterWindow::labelled(QStringLiteral("Contatti del DP&O"), DpoContatti, box, "DpoContattiLabel"),
        1, 1, 1, 2);
    grid->addWidget(RegisterWindow::labelled(QStringLiteral("Co&ntitolari del trattamento"), Contitolari, box,
                                             "ContitolariLabel"),
                    1, 3);
    // Equal stretch gives each of the four columns a quarter of the width; DpoContatti spans
    // columns 1 and 2.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    layout->addLayout(grid);

    // Without a company row there is nothing to add the contacts to: typing would start a row that the
    // rules refuse for its missing name.
    db::Dataset& anagrafica = m_dm.Anagrafica;
    // The company counts as present only when Anagrafica is open and holds a row. Otherwise the
    // note shows and every contact editor is read-only.
    const bool present = anagrafica.isActive() && !anagrafica.isEmpty();
    CompanyNote->setVisible(!present);
    for (DBTextEdit* edit : {Email, Pec, Telefono, Rappresentante, DpoNome, DpoContatti})
        edit->setDataReadOnly(!present);
    Contitolari->setDataReadOnly(!present);
    if (present) {
        const auto value = [&](const char* field) {
            return anagrafica.fieldByName(QLatin1String(field)).asString().trimmed();
        };
        // Blank parts are removed before joining, so an empty RAGSOC2 leaves no trailing space.
        // For example, RAGSOC "Alfa", CAP "00100", LOCALITA "Roma", PROVINCIA "RM" and an empty
        // INDIRIZZO give "Alfa – 00100 Roma (RM)".
        QStringList name = {value("RAGSOC"), value("RAGSOC2")};
        name.removeAll(QString());
        QStringList place = {value("CAP"), value("LOCALITA")};
        place.removeAll(QString());
        QStringList parts = {name.join(QLatin1Char(' ')), value("INDIRIZZO"), place.join(QLatin1Char(' '))};
        // The province, in brackets, goes onto the last part, which is the place.
        if (!value("PROVINCIA").isEmpty())
            parts.last() += QStringLiteral(" (%1)").arg(value("PROVINCIA"));
        // Drops a name, address or place part that came out empty, so no empty segment sits
        // between two dashes.
        parts.removeAll(QString());
        RagioneSociale->setText(parts.join(QStringLiteral(" – ")));
    }
    // Hidden when there is no company row, where CompanyNote takes its place.
    RagioneSociale->setVisible(present);
}

QWidget* TRegistroTrattamenti::createList()
{
    const RegisterWindow::ListPanel list = RegisterWindow::listPanel(
        this, QStringLiteral("E&lenco dei trattamenti (le righe della pagina \"Elenco dei trattamenti dei "
                             "dati\")"));
    Conteggio = new QLabel(list.panel);
    Conteggio->setObjectName(QStringLiteral("Conteggio"));
    list.heading->addWidget(Conteggio);

    // Computed for each row and role asked, so it follows unposted edits. For example, two lacking
    // items show "da completare (2)" in red, with a tooltip naming them; none shows "completo" in
    // green.
    const ModelColumn status{
        .caption = QStringLiteral("Art. 30"),
        .width = 110,
        .compute = [](const db::Dataset& dataset, int row, int role) -> QVariant {
            const QStringList missing = ::missing(dataset, row);
            switch (role) {
            case Qt::DisplayRole:
                return missing.isEmpty() ? QStringLiteral("completo")
                                         : QStringLiteral("da completare (%1)").arg(missing.size());
            case Qt::ToolTipRole:
                return missing.isEmpty()
                           ? QVariant()
                           : QVariant(QStringLiteral("Manca: %1").arg(missing.join(QStringLiteral(", "))));
            case Qt::ForegroundRole:
                return missing.isEmpty() ? kComplete : kIncomplete;
            default:
                return QVariant();
            }
        }};
    const ModelColumn basis{.caption = QStringLiteral("Base giuridica"),
                            .width = 200,
                            .compute = [](const db::Dataset& dataset, int row, int role) -> QVariant {
                                // Gives the register's wording of the BASE_GIURIDICA code as both
                                // text and tooltip, so a wording cut by the 200-pixel column can
                                // still be read in full.
                                if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
                                    return QVariant();
                                const QString code = text(dataset, row, "BASE_GIURIDICA");
                                return ProcessingRegister::article6(code);
                            }};
    Trattamenti = new DBGrid(list.panel);
    Trattamenti->setObjectName(QStringLiteral("Trattamenti"));
    // The two lookup columns show, instead of NATURA_ID and STRUTTURA_ID, the NATURA or STRUTTURA
    // text of the row with the matching ID, read through dsNatura and dsStruttura.
    Trattamenti->setColumns(
        {status,
         {.field = QStringLiteral("FINALITA"), .caption = QStringLiteral("Finalità"), .width = 240},
         {.field = QStringLiteral("INTERESSATI"), .width = 180},
         {.field = QStringLiteral("NATURA_ID"),
          .width = 160,
          .lookupSource = dsNatura,
          .lookupKey = QStringLiteral("ID"),
          .lookupResult = QStringLiteral("NATURA")},
         {.field = QStringLiteral("STRUTTURA_ID"),
          .width = 150,
          .lookupSource = dsStruttura,
          .lookupKey = QStringLiteral("ID"),
          .lookupResult = QStringLiteral("STRUTTURA")},
         basis});
    return RegisterWindow::addGrid(list, Trattamenti, dsTrattamento, 110);
}

QWidget* TRegistroTrattamenti::createForm()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("FormPane"));
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 4, 0, 0);
    paneLayout->setSpacing(2);
    // Above the scrolling part: a wrapped label inside it would size the form by its editors' preferred
    // heights instead of their least ones, and scroll where nothing needs to.
    Corrente = new QLabel(pane);
    Corrente->setObjectName(QStringLiteral("Corrente"));
    Corrente->setWordWrap(true);
    bold(Corrente);
    paneLayout->addWidget(Corrente);
    Mancanti = new QLabel(pane);
    Mancanti->setObjectName(QStringLiteral("Mancanti"));
    Mancanti->setWordWrap(true);
    paneLayout->addWidget(Mancanti);

    QScrollArea* scroll = RegisterWindow::formScroll(pane);
    paneLayout->addWidget(scroll, 1);
    // The form gets no parent here; scroll->setWidget at the end hands it to the scroll area once
    // its layout is complete.
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("Form"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 2, 4, 0);
    layout->setSpacing(4);

    BaseGiuridica = new DBChoiceBox(dsTrattamento, QStringLiteral("BASE_GIURIDICA"));
    BaseGiuridica->setObjectName(QStringLiteral("BaseGiuridica"));
    // Offers the six codes a to f, each with ProcessingRegister::article6's wording.
    BaseGiuridica->setChoices(
        choices(QStringList{"a", "b", "c", "d", "e", "f"}, &ProcessingRegister::article6),
        QStringLiteral("(da scegliere)"));
    BaseParticolari = new DBChoiceBox(dsTrattamento, QStringLiteral("BASE_PARTICOLARI"));
    BaseParticolari->setObjectName(QStringLiteral("BaseParticolari"));
    // Offers the letters a to j and "10", labelled by specialCategories. updateCurrent makes this
    // box read-only when the row's nature needs no special basis.
    BaseParticolari->setChoices(choices(QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "10"},
                                        &ProcessingRegister::specialCategories),
                                QStringLiteral("(solo per dati sensibili, sanitari o giudiziari)"));
    BaseNote = RegisterWindow::memo(dsTrattamento, "BASE_NOTE", "BaseNote", 2);
    Trasferimenti = line(dsTrattamento, "TRASFERIMENTI", "Trasferimenti");
    Trasferimenti->setPlaceholderText(QStringLiteral("Nessuno"));
    Garanzie = RegisterWindow::memo(dsTrattamento, "GARANZIE", "Garanzie", 2);
    CategorieDati = RegisterWindow::memo(dsTrattamento, "CATEGORIE_DATI", "CategorieDati", 3);
    Proponi = new QPushButton(QStringLiteral("Proponi dalla nat&ura dei dati"));
    Proponi->setObjectName(QStringLiteral("Proponi"));
    Proponi->setAutoDefault(false);
    connect(Proponi, &QPushButton::clicked, this,
            core::guarded(this, &TRegistroTrattamenti::proposeCategories));
    Destinatari = RegisterWindow::memo(dsTrattamento, "DESTINATARI", "Destinatari", 3);
    TerminiCancellazione =
        RegisterWindow::memo(dsTrattamento, "TERMINI_CANCELLAZIONE", "TerminiCancellazione", 3);

    // Two columns of their own: each gives its memos the height it has, whatever the other holds.
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(RegisterWindow::labelled(QStringLiteral("&Base giuridica (art. 6, par. 1 GDPR)"),
                                             BaseGiuridica, form, "BaseGiuridicaLabel"));
    left->addWidget(
        RegisterWindow::labelled(QStringLiteral("Base per dati particolari o giudi&ziari (art. 9, par. 2 o "
                                                "art. 10 GDPR)"),
                                 BaseParticolari, form, "BaseParticolariLabel"));
    // Stretch 1 lets the two memos of this column share its spare height, while the choice boxes
    // and the single line keep their own.
    left->addWidget(RegisterWindow::labelled(QStringLiteral("Note &sulla base giuridica"), BaseNote, form,
                                             "BaseNoteLabel"),
                    1);
    left->addWidget(
        RegisterWindow::labelled(QStringLiteral("Trasferimenti &verso paesi terzi o organizzazioni "
                                                "internazionali"),
                                 Trasferimenti, form, "TrasferimentiLabel"));
    left->addWidget(RegisterWindow::labelled(QStringLiteral("Garanzie per i tras&ferimenti"), Garanzie, form,
                                             "GaranzieLabel"),
                    1);

    auto* categories = new QWidget(form);
    auto* categoriesLayout = new QVBoxLayout(categories);
    categoriesLayout->setContentsMargins(0, 0, 0, 0);
    categoriesLayout->setSpacing(2);
    auto* categoriesHead = new QHBoxLayout;
    auto* categoriesLabel = new QLabel(QStringLiteral("Categor&ie di dati personali"), categories);
    categoriesLabel->setObjectName(QStringLiteral("CategorieDatiLabel"));
    categoriesLabel->setBuddy(CategorieDati);
    categoriesHead->addWidget(categoriesLabel, 0, Qt::AlignBottom);
    categoriesHead->addStretch(1);
    // Proponi and CategorieDati were created without parents; moving both into categories makes
    // the heading row with its button and the memo grow as one block.
    Proponi->setParent(categories);
    categoriesHead->addWidget(Proponi);
    categoriesLayout->addLayout(categoriesHead);
    CategorieDati->setParent(categories);
    categoriesLayout->addWidget(CategorieDati, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    // The three equal stretches let the categories block, Destinatari and TerminiCancellazione
    // share the right column's spare height.
    right->addWidget(categories, 1);
    right->addWidget(RegisterWindow::labelled(QStringLiteral("Cate&gorie di destinatari"), Destinatari, form,
                                              "DestinatariLabel"),
                     1);
    right->addWidget(RegisterWindow::labelled(QStringLiteral("Termini di &cancellazione dei dati"),
                                              TerminiCancellazione, form, "TerminiLabel"),
                     1);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    // Equal stretch gives the two columns half the width each.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);
    scroll->setWidget(form);
    return pane;
}

int TRegistroTrattamenti::rowCount() const
{
    // Gives 0 for a closed dataset, so the count and its loop never ask a closed dataset for
    // records.
    return m_dm.Trattamento.isActive() ? m_dm.Trattamento.recordCount() : 0;
}

void TRegistroTrattamenti::updateCount()
{
    const db::Dataset& trattamento = m_dm.Trattamento;
    // Recounted from zero on every call, since a changed row can turn incomplete as well as
    // complete.
    m_complete = 0;
    for (int row = 0; row < rowCount(); ++row)
        if (missing(trattamento, row).isEmpty())
            ++m_complete;
    const int rows = rowCount();
    // Uses the singular wording for exactly one row. For example, 3 rows with 2 complete give "2
    // trattamenti su 3 completi" in red; 0 rows give "0 trattamenti su 0 completi" in green,
    // because 0 equals 0.
    Conteggio->setText(rows == 1 ? QStringLiteral("%1 trattamento su 1 completo").arg(m_complete)
                                 : QStringLiteral("%1 trattamenti su %2 completi").arg(m_complete).arg(rows));
    QPalette colours = Conteggio->palette();
    colours.setColor(QPalette::WindowText, m_complete == rows ? kComplete : kIncomplete);
    Conteggio->setPalette(colours);
}

void TRegistroTrattamenti::updateCurrent()
{
    const db::Dataset& trattamento = m_dm.Trattamento;
    // -1 when the dataset is closed or has no current row; the helpers then read empty values and
    // naturaId becomes 0.
    const int row = trattamento.isActive() ? trattamento.currentRow() : -1;
    const int naturaId = naturaOf(trattamento, row);
    // The basis for special categories is editable only when the row's nature calls for one.
    BaseParticolari->setDataReadOnly(!ProcessingRegister::needsSpecialBasis(naturaId));
    const QString proposal = proposedCategories(naturaId);
    CategorieDati->setPlaceholderText(
        proposal.isEmpty() ? QString() : QStringLiteral("Proposta dalla natura dei dati: %1").arg(proposal));
    // Needs a current row, a proposal for the row's nature and a CATEGORIE_DATI column;
    // proposeCategories checks the first two again when it runs.
    Proponi->setEnabled(row >= 0 && !proposal.isEmpty() &&
                        trattamento.hasField(QStringLiteral("CATEGORIE_DATI")));

    // With no row the summary points to the list page, and Mancanti is cleared so no earlier row's
    // list stays on screen.
    if (row < 0) {
        Corrente->setText(
            QStringLiteral("Nessun trattamento: i trattamenti si inseriscono nella pagina \"Elenco "
                           "dei trattamenti dei dati\"."));
        Mancanti->clear();
        return;
    }
    QString natura;
    const db::Dataset& list = m_dm.Natura;
    const int idIndex = list.fieldIndex(QStringLiteral("ID"));
    const int naturaIndex = list.fieldIndex(QStringLiteral("NATURA"));
    // Linear search of the Natura list. A closed list or a missing column leaves natura empty, and
    // if several rows share the id, the last one wins.
    for (int i = 0; list.isActive() && idIndex >= 0 && naturaIndex >= 0 && i < list.recordCount(); ++i)
        if (list.value(i, idIndex).toInt() == naturaId)
            natura = list.value(i, naturaIndex).toString();
    Corrente->setText(QStringLiteral("Trattamento: %1 – %2").arg(text(trattamento, row, "FINALITA"), natura));
    const QStringList lacking = missing(trattamento, row);
    Mancanti->setText(lacking.isEmpty()
                          ? QStringLiteral("Tutte le voci del registro sono compilate.")
                          : QStringLiteral("Da compilare: %1.").arg(lacking.join(QStringLiteral(", "))));
    // Same colours as the list's Art. 30 column: red while any item is lacking, green once none
    // is.
    QPalette colours = Mancanti->palette();
    colours.setColor(QPalette::WindowText, lacking.isEmpty() ? kComplete : kIncomplete);
    Mancanti->setPalette(colours);
}

void TRegistroTrattamenti::proposeCategories()
{
    db::Dataset& trattamento = m_dm.Trattamento;
    // Repeats the checks of updateCurrent, so a call with no row, or with a nature that has no
    // proposal, changes nothing.
    if (!trattamento.isActive() || trattamento.currentRow() < 0)
        return;
    const int row = trattamento.currentRow();
    const QString proposal = proposedCategories(naturaOf(trattamento, row));
    if (proposal.isEmpty())
        return;
    // Asks only when the field holds more than blanks. No is the default button, so any answer but
    // Yes keeps the written text.
    if (!text(trattamento, row, "CATEGORIE_DATI").trimmed().isEmpty() &&
        core::MessageBox::show(
            core::MessageBox::Question, core::MessageBox::applicationTitle(),
            QStringLiteral("Sostituire le categorie di dati scritte con quelle proposte dalla "
                           "natura dei dati?"),
            core::MessageBox::Yes | core::MessageBox::No, core::MessageBox::No) != core::MessageBox::Yes)
        return;
    // The row is put in edit and changed but not posted here; done or postAll posts it later.
    trattamento.edit();
    trattamento.fieldByName(QStringLiteral("CATEGORIE_DATI")).setValue(proposal);
    // Focus moves to the memo so the proposed text can be checked or edited at once.
    CategorieDati->setFocus();
}

void TRegistroTrattamenti::postCompany()
{
    core::runCommand([this] {
        // Nothing to post unless the row is in edit, so leaving the company box without typing
        // commits nothing.
        if (!m_dm.Anagrafica.isEditing())
            return;
        m_dm.Anagrafica.post();
        // The company row has no commit rule of its own.
        if (m_dm.DefTR.isActive())
            m_dm.DefTR.commitRetaining();
    });
}

bool TRegistroTrattamenti::postAll()
{
    // Posts the company row first, then the processing row, then makes one commit. If a post
    // throws, the later steps are skipped and runCommand returns false, so neither preview nor
    // export runs.
    return core::runCommand([this] {
        if (m_dm.Anagrafica.isEditing())
            m_dm.Anagrafica.post();
        if (m_dm.Trattamento.isEditing())
            m_dm.Trattamento.post();
        if (m_dm.DefTR.isActive())
            m_dm.DefTR.commitRetaining();
    });
}

void TRegistroTrattamenti::done(int result)
{
    const QString action = QStringLiteral("chiudere il registro");
    // Closing stops at the first dataset whose pending edit is neither posted nor dropped, so the
    // dialog stays open with that row as it is.
    if (!PendingEdit::postOrDrop(m_dm.Anagrafica, action) ||
        !PendingEdit::postOrDrop(m_dm.Trattamento, action))
        return;
    // A failed commit also keeps the dialog open; with DefTR inactive there is nothing to commit,
    // and closing goes on.
    if (!core::runCommand([this] {
            if (m_dm.DefTR.isActive())
                m_dm.DefTR.commitRetaining();
        }))
        return;
    QDialog::done(result);
}

void TRegistroTrattamenti::Anteprima()
{
    // Posting first makes the register built from the data module include what was just typed; the
    // build is passed on as a function instead of being run here.
    if (postAll())
        RegisterWindow::preview(this, caption(), [this] { return ProcessingRegister::build(m_dm); });
}

void TRegistroTrattamenti::Esporta()
{
    // As in Anteprima, a failed post stops the export before it starts.
    if (postAll())
        RegisterWindow::exportAsked(QStringLiteral("Esporta il registro dei trattamenti"), caption(),
                                    [this] { return ProcessingRegister::build(m_dm); });
}
