/*
 * Builds the breach register over the data module's Violazioni dataset. The window has a list
 * panel with a navigator and a computed grid, and beside it a three-column scrolling form whose
 * editors all write through dsViolazioni. The 72-hour deadline is computed by BreachDeadline from
 * the current row's dates, flags and reasons, read at the clock m_clock. The grid column and the
 * Termine label both use it, and dataset signals plus a one-minute timer keep them current. The
 * dataset is opened here only if nothing had it open, and then closed by the destructor. Preview
 * and export post the pending edit first, and done() settles it through PendingEdit before
 * closing.
 */
#include "TRegistroViolazioni.h"

#include "RegisterWindow.h"

#include "core/ErrorReport.h"
#include "data/TDMMain.h"
#include "reports/BreachDeadline.h"
#include "reports/BreachRegister.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBDateTimeEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBNav.h"
#include "widgets/DBTextEdit.h"
#include "widgets/DataSource.h"
#include "widgets/DateEdit.h"
#include "wizard/PendingEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using report::BreachDeadline;
using namespace widgets;

namespace {

// One colour for a deadline missed without a reason, used by both the grid's foreground role and
// the Termine label so the list and the form match.
const QColor kMissed(176, 0, 0);

// Gives a null QVariant when the field is not in the dataset or the row is -1 (no current row), so
// callers need no checks. The conversions below then read null as 0, an empty string or an invalid
// QDateTime.
QVariant valueOf(const db::Dataset& dataset, int row, const char* field)
{
    const int index = dataset.fieldIndex(QLatin1String(field));
    return index < 0 || row < 0 ? QVariant() : dataset.value(row, index);
}

// The 72 hours of the row, by the register's own computation; an edit not yet posted counts.
BreachDeadline deadlineOf(const db::Dataset& dataset, int row, const QDateTime& now)
{
    // NOTIFICATA has three states for the computation: null means not yet answered and becomes
    // std::nullopt, while a stored value becomes a bool, 0 giving false and 1 giving true.
    const QVariant notified = valueOf(dataset, row, "NOTIFICATA");
    return BreachDeadline::compute(valueOf(dataset, row, "DATA_SCOPERTA").toDateTime(),
                                   valueOf(dataset, row, "DATA_NOTIFICA").toDateTime(),
                                   notified.isNull() ? std::nullopt
                                                     : std::optional<bool>(notified.toInt() != 0),
                                   valueOf(dataset, row, "MOTIVO_RITARDO").toString(),
                                   valueOf(dataset, row, "MOTIVO_NOTIFICA").toString(), now);
}

// Red and bold: a deadline missed without a reason given.
void showMissed(QLabel& label, bool missed)
{
    // The normal colour comes from the parent's palette rather than the label's own, because the
    // label's palette may still hold the red of an earlier call. The label must have a parent
    // widget, as Termine has.
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText,
                     missed ? kMissed : label.parentWidget()->palette().color(QPalette::WindowText));
    label.setPalette(colours);
    QFont font = label.font();
    font.setBold(missed);
    label.setFont(font);
}

// Three states for the grid cells: empty for a null flag, "Sì" for any non-zero value, "No" for
// zero.
QString yesNo(const QVariant& value)
{
    return value.isNull() ? QString() : value.toInt() != 0 ? QStringLiteral("Sì") : QStringLiteral("No");
}

// Factories that create a bound editor and give it its object name in one call.
DBDateTimeEdit* when(DataSource* source, const char* field, const char* name)
{
    auto* edit = new DBDateTimeEdit(source, QLatin1String(field));
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The validator limits the field to integers from 0 to the largest 32-bit int, so a typed count
// always fits an int. The width keeps a short number from stretching its column.
DBTextEdit* number(DataSource* source, const char* field, const char* name)
{
    auto* edit = new DBTextEdit(source, QLatin1String(field));
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QIntValidator(0, 2147483647, edit));
    edit->setMaximumWidth(140);
    return edit;
}

} // namespace

// A single static string, used for the window title and passed to preview and export as the
// document caption.
const QString& TRegistroViolazioni::caption()
{
    static const QString text = QStringLiteral("Registro delle violazioni");
    return text;
}

// dsViolazioni is built in the initializer list because createList and createForm bind their
// editors to it before the constructor body goes on.
TRegistroViolazioni::TRegistroViolazioni(TDMMain& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), dsViolazioni(new DataSource(&dm.Violazioni, this)),
      FS(this, QStringLiteral("RegistroViolazioni"), true)
{
    RegisterWindow::setUp(*this, QStringLiteral("RegistroViolazioni"), caption());

    // Opens the dataset only when no page has it open. m_opened records this, so the destructor
    // closes only what this window opened.
    if (!m_dm.Violazioni.isActive()) {
        m_dm.Violazioni.open();
        m_opened = true;
    }

    QVBoxLayout* layout = RegisterWindow::frame(*this);
    // A third for the list, the rest for the form, whatever the editors would prefer.
    Splitter = RegisterWindow::addSplit(*this, layout, createList(), createForm(), 1000, 2000);
    // Preview and export get their handlers here; both post the pending edit before the document
    // is built.
    const RegisterWindow::Buttons buttons = RegisterWindow::addButtons(
        *this, layout, [this] { Anteprima(); }, [this] { Esporta(); });

    // The tab order follows the three form columns top to bottom, each date-time editor counting
    // as two stops, and ends with the three buttons. An editor added to the form needs an entry
    // here to get its place in this order.
    const QList<QWidget*> chain = {Navigatore,
                                   Violazioni,
                                   DataViolazione->dateEditor(),
                                   DataViolazione->timeEditor(),
                                   DataScoperta->dateEditor(),
                                   DataScoperta->timeEditor(),
                                   DataNotifica->dateEditor(),
                                   DataNotifica->timeEditor(),
                                   MotivoRitardo,
                                   Riservatezza,
                                   Integrita,
                                   Disponibilita,
                                   Descrizione,
                                   CategorieInteressati,
                                   NumInteressati,
                                   CategorieRegistrazioni,
                                   NumRegistrazioni,
                                   Conseguenze,
                                   Misure,
                                   Notificata,
                                   MotivoNotifica,
                                   Comunicata,
                                   MotivoComunicazione,
                                   buttons.preview,
                                   buttons.exportFile,
                                   buttons.close};
    RegisterWindow::chainTabs(chain);

    db::Dataset& violazioni = m_dm.Violazioni;
    // Every change that can move the current row or its values re-renders the label: rows reset,
    // edit entered or left, cursor moved, field changed. That makes the label follow unposted
    // edits too.
    connect(&violazioni, &db::Dataset::rowsReset, this, [this] { updateDeadline(); });
    connect(&violazioni, &db::Dataset::stateChanged, this, [this] { updateDeadline(); });
    connect(&violazioni, &db::Dataset::currentChanged, this, [this] { updateDeadline(); });
    connect(&violazioni, &db::Dataset::rowChanged, this, [this] { updateDeadline(); });
    // A deadline still open passes while the window is open.
    Orologio = new QTimer(this);
    // The grid's computed column is only recalculated when its viewport repaints. The timer
    // therefore updates the label and repaints the grid, so that a still-open deadline does not
    // keep stale text while the window stays open.
    Orologio->setInterval(60 * 1000);
    connect(Orologio, &QTimer::timeout, this, [this] {
        updateDeadline();
        Violazioni->viewport()->update();
    });
    Orologio->start();
    // First rendering of the label, before the window is shown.
    updateDeadline();

    RegisterWindow::place(*this, parent);
    FS.setActive(true);
    Violazioni->setFocus();
}

TRegistroViolazioni::~TRegistroViolazioni()
{
    // The form state is saved first, while every child widget still exists. The navigator is then
    // detached before the dataset may be closed.
    FS.formDestroying();
    Navigatore->setDataSource(nullptr);
    // Only a dataset this window opened is closed; one that a page keeps open stays open.
    if (m_opened) {
        try {
            m_dm.Violazioni.close();
        } catch (const std::exception&) {
            // A destructor must not throw over an error on its way.
        }
    }
}

// A new clock redraws the label and the grid at once, so a test sees the new "now" without waiting
// up to a minute for the timer.
void TRegistroViolazioni::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    updateDeadline();
    Violazioni->viewport()->update();
}

QWidget* TRegistroViolazioni::createList()
{
    const RegisterWindow::ListPanel list =
        RegisterWindow::listPanel(this, QStringLiteral("E&lenco delle violazioni dei dati personali"));
    // The navigator works on the dataset itself, not through dsViolazioni; the destructor detaches
    // it for that reason.
    Navigatore = new DBNav(list.panel);
    Navigatore->setObjectName(QStringLiteral("Navigatore"));
    Navigatore->setDataSource(&m_dm.Violazioni);
    list.heading->addWidget(Navigatore);

    // A computed column has no field. The grid calls compute with the dataset, the row and the
    // role, and the function returns an empty QVariant for any role it does not serve.
    const auto computed = [](const QString& caption, int width,
                             std::function<QVariant(const db::Dataset&, int, int)> compute) {
        return ModelColumn{.caption = caption, .width = width, .compute = std::move(compute)};
    };
    // Builds the compute function for a 0/1 field, shown through yesNo as "Sì", "No" or an empty
    // cell.
    const auto flag = [](const char* field) {
        return [field](const db::Dataset& dataset, int row, int role) -> QVariant {
            return role == Qt::DisplayRole ? QVariant(yesNo(valueOf(dataset, row, field))) : QVariant();
        };
    };
    Violazioni = new DBGrid(list.panel);
    Violazioni->setObjectName(QStringLiteral("Violazioni"));
    Violazioni->setColumns(
        {{.field = QStringLiteral("DATA_SCOPERTA"), .caption = QStringLiteral("Scoperta"), .width = 110},
         {.field = QStringLiteral("DATA_VIOLAZIONE"), .caption = QStringLiteral("Violazione"), .width = 110},
         {.field = QStringLiteral("DESCRIZIONE"), .caption = QStringLiteral("Descrizione"), .width = 320},
         computed(QStringLiteral("Natura"), 120,
                  [](const db::Dataset& dataset, int row, int role) -> QVariant {
                      // Natura lists the checked kinds in a fixed order. For example, RISERVATEZZA
                      // 1, INTEGRITA 0 and DISPONIBILITA 1 give "riservatezza, disponibilità", and
                      // none checked gives an empty cell.
                      if (role != Qt::DisplayRole)
                          return QVariant();
                      QStringList natures;
                      if (valueOf(dataset, row, "RISERVATEZZA").toInt())
                          natures << QStringLiteral("riservatezza");
                      if (valueOf(dataset, row, "INTEGRITA").toInt())
                          natures << QStringLiteral("integrità");
                      if (valueOf(dataset, row, "DISPONIBILITA").toInt())
                          natures << QStringLiteral("disponibilità");
                      return natures.join(QStringLiteral(", "));
                  }),
         computed(QStringLiteral("Termine di 72 ore"), 230,
                  [this](const db::Dataset& dataset, int row, int role) -> QVariant {
                      // The deadline is recomputed for each role at the clock's current value, so
                      // a cell shows the state at its last repaint. The red matches the form's
                      // label for a deadline missed without a reason.
                      const BreachDeadline deadline = deadlineOf(dataset, row, m_clock());
                      switch (role) {
                      case Qt::DisplayRole:
                          return deadline.text();
                      case Qt::ForegroundRole:
                          return deadline.missedWithoutReason() ? QVariant(kMissed) : QVariant();
                      case Qt::ToolTipRole:
                          return deadline.text();
                      default:
                          return QVariant();
                      }
                  }),
         computed(QStringLiteral("Notificata"), 80, flag("NOTIFICATA")),
         computed(QStringLiteral("Comunicata"), 80, flag("COMUNICATA"))});
    return RegisterWindow::addGrid(list, Violazioni, dsViolazioni, 90);
}

QWidget* TRegistroViolazioni::createForm()
{
    QScrollArea* scroll = RegisterWindow::formScroll(this);
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("Form"));

    // All editors are created before the layout, so they exist when the constructor builds the tab
    // chain from the members.
    DataViolazione = when(dsViolazioni, "DATA_VIOLAZIONE", "DataViolazione");
    DataScoperta = when(dsViolazioni, "DATA_SCOPERTA", "DataScoperta");
    DataNotifica = when(dsViolazioni, "DATA_NOTIFICA", "DataNotifica");
    Termine = new QLabel(form);
    Termine->setObjectName(QStringLiteral("Termine"));
    // One line, not wrapped: a wrapped label would size the scrolling form by its editors' preferred
    // heights instead of their least ones.
    MotivoRitardo = RegisterWindow::memo(dsViolazioni, "MOTIVO_RITARDO", "MotivoRitardo", 2);
    // The three check boxes are created without a parent; they are reparented into the Natura
    // group box below.
    Riservatezza =
        new DBCheckBox(QStringLiteral("Riservate&zza"), dsViolazioni, QStringLiteral("RISERVATEZZA"));
    Riservatezza->setObjectName(QStringLiteral("Riservatezza"));
    Integrita = new DBCheckBox(QStringLiteral("&Integrità"), dsViolazioni, QStringLiteral("INTEGRITA"));
    Integrita->setObjectName(QStringLiteral("Integrita"));
    Disponibilita =
        new DBCheckBox(QStringLiteral("Disponi&bilità"), dsViolazioni, QStringLiteral("DISPONIBILITA"));
    Disponibilita->setObjectName(QStringLiteral("Disponibilita"));
    Descrizione = RegisterWindow::memo(dsViolazioni, "DESCRIZIONE", "Descrizione", 3);
    CategorieInteressati =
        RegisterWindow::memo(dsViolazioni, "CATEGORIE_INTERESSATI", "CategorieInteressati", 2);
    NumInteressati = number(dsViolazioni, "NUM_INTERESSATI", "NumInteressati");
    CategorieRegistrazioni =
        RegisterWindow::memo(dsViolazioni, "CATEGORIE_REGISTRAZIONI", "CategorieRegistrazioni", 2);
    NumRegistrazioni = number(dsViolazioni, "NUM_REGISTRAZIONI", "NumRegistrazioni");
    Conseguenze = RegisterWindow::memo(dsViolazioni, "CONSEGUENZE", "Conseguenze", 2);
    Misure = RegisterWindow::memo(dsViolazioni, "MISURE", "Misure", 2);
    Notificata = new DBCheckBox(QStringLiteral("Noti&ficata al Garante (art. 33 GDPR)"), dsViolazioni,
                                QStringLiteral("NOTIFICATA"));
    Notificata->setObjectName(QStringLiteral("Notificata"));
    MotivoNotifica = RegisterWindow::memo(dsViolazioni, "MOTIVO_NOTIFICA", "MotivoNotifica", 2);
    Comunicata = new DBCheckBox(QStringLiteral("Comunicata agli interessati (art. 3&4 GDPR)"), dsViolazioni,
                                QStringLiteral("COMUNICATA"));
    Comunicata->setObjectName(QStringLiteral("Comunicata"));
    MotivoComunicazione =
        RegisterWindow::memo(dsViolazioni, "MOTIVO_COMUNICAZIONE", "MotivoComunicazione", 2);

    // The form's grid has one row of three vertical columns.
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 4, 4, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);

    // First column: when, and what kind of breach.
    auto* times = new QVBoxLayout;
    times->setSpacing(4);
    times->addWidget(RegisterWindow::labelled(QStringLiteral("Data e ora della &violazione"), DataViolazione,
                                              form, "DataViolazioneLabel"));
    times->addWidget(RegisterWindow::labelled(QStringLiteral("Data e ora della &scoperta"), DataScoperta,
                                              form, "DataScopertaLabel", true));
    auto* termineTitle = new QLabel(QStringLiteral("Termine per la notifica (72 ore dalla scoperta)"), form);
    termineTitle->setObjectName(QStringLiteral("TermineLabel"));
    times->addWidget(termineTitle);
    times->addWidget(Termine);
    times->addWidget(RegisterWindow::labelled(QStringLiteral("Data e ora della &notifica al Garante"),
                                              DataNotifica, form, "DataNotificaLabel"));
    // The reason memo takes the spare height of the first column (stretch 1), so the date editors
    // and the group box keep their own heights.
    times->addWidget(
        RegisterWindow::labelled(QStringLiteral("Motivo del &ritardo (notifica oltre le 72 ore)"),
                                 MotivoRitardo, form, "MotivoRitardoLabel"),
        1);
    auto* nature = new QGroupBox(QStringLiteral("Natura della violazione"), form);
    nature->setObjectName(QStringLiteral("Natura"));
    auto* natureRow = new QHBoxLayout(nature);
    // Moves each check box into the group box, then into its row; the stretch after them keeps the
    // boxes at the left.
    for (DBCheckBox* box : {Riservatezza, Integrita, Disponibilita}) {
        box->setParent(nature);
        natureRow->addWidget(box);
    }
    natureRow->addStretch(1);
    times->addWidget(nature);
    grid->addLayout(times, 0, 0);

    // Second column: what happened and to whom.
    auto* what = new QVBoxLayout;
    what->setSpacing(4);
    // Stretch factors 3, 2 and 2 share the column's spare height among the description and the two
    // category memos. The two number fields get none and keep their height.
    what->addWidget(RegisterWindow::labelled(QStringLiteral("&Descrizione dell'accaduto"), Descrizione, form,
                                             "DescrizioneLabel"),
                    3);
    what->addWidget(RegisterWindow::labelled(QStringLiteral("Categorie di interessa&ti"),
                                             CategorieInteressati, form, "CategorieInteressatiLabel"),
                    2);
    what->addWidget(RegisterWindow::labelled(QStringLiteral("N&umero approssimativo di interessati"),
                                             NumInteressati, form, "NumInteressatiLabel"));
    what->addWidget(RegisterWindow::labelled(QStringLiteral("Cate&gorie di registrazioni dei dati"),
                                             CategorieRegistrazioni, form, "CategorieRegistrazioniLabel"),
                    2);
    what->addWidget(RegisterWindow::labelled(QStringLiteral("Numer&o approssimativo di registrazioni"),
                                             NumRegistrazioni, form, "NumRegistrazioniLabel"));
    grid->addLayout(what, 0, 1);

    // Third column: consequences, measures and who was told.
    auto* after = new QVBoxLayout;
    after->setSpacing(4);
    // The three memos share the third column's spare height equally; the two check boxes keep
    // their height.
    after->addWidget(RegisterWindow::labelled(QStringLiteral("Probabili &conseguenze"), Conseguenze, form,
                                              "ConseguenzeLabel"),
                     1);
    after->addWidget(
        RegisterWindow::labelled(QStringLiteral("&Misure adottate o proposte"), Misure, form, "MisureLabel"),
        1);
    after->addWidget(Notificata);
    after->addWidget(RegisterWindow::labelled(QStringLiteral("&Perché è stata notificata o non lo è stata"),
                                              MotivoNotifica, form, "MotivoNotificaLabel"),
                     1);
    after->addWidget(Comunicata);
    after->addWidget(RegisterWindow::labelled(QStringLiteral("Perché è stata comunicata o non lo è stata"),
                                              MotivoComunicazione, form, "MotivoComunicazioneLabel"),
                     1);
    grid->addLayout(after, 0, 2);
    // Equal stretch for the three columns, so the form's width is split evenly among them.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    scroll->setWidget(form);
    return scroll;
}

void TRegistroViolazioni::updateDeadline()
{
    const db::Dataset& violazioni = m_dm.Violazioni;
    // With the dataset closed, or open with no current row, the label says that no breach is
    // registered, and any red from an earlier row is cleared.
    const int row = violazioni.isActive() ? violazioni.currentRow() : -1;
    if (row < 0) {
        Termine->setText(QStringLiteral("Nessuna violazione registrata."));
        showMissed(*Termine, false);
        return;
    }
    // Computed from the current row, unposted edits included, with the same clock as the grid, so
    // the label and the list agree.
    const BreachDeadline deadline = deadlineOf(violazioni, row, m_clock());
    const bool missed = deadline.missedWithoutReason();
    Termine->setText(deadline.text());
    showMissed(*Termine, missed);
}

bool TRegistroViolazioni::postAll()
{
    // runCommand reports a refused post in the error box and then returns false, so no document is
    // built from rows that are still in edit.
    return core::runCommand([this] {
        if (m_dm.Violazioni.isEditing())
            m_dm.Violazioni.post();
    });
}

void TRegistroViolazioni::done(int result)
{
    // When the edit is neither posted nor dropped, postOrDrop returns false and the window stays
    // open; every way of closing passes through here.
    if (!PendingEdit::postOrDrop(m_dm.Violazioni, QStringLiteral("chiudere il registro")))
        return;
    QDialog::done(result);
}

void TRegistroViolazioni::Anteprima()
{
    // The builder gets the window's clock, so the document's deadlines match what the window
    // shows.
    if (postAll())
        RegisterWindow::preview(this, caption(), [this] { return BreachRegister::build(m_dm, m_clock()); });
}

void TRegistroViolazioni::Esporta()
{
    // Same builder and clock as the preview; only the destination differs.
    if (postAll())
        RegisterWindow::exportAsked(QStringLiteral("Esporta il registro delle violazioni"), caption(),
                                    [this] { return BreachRegister::build(m_dm, m_clock()); });
}
