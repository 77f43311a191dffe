#include "RegisterWindowChecks.h"
#include "ShownWindow.h"
#include "WizardProgram.h"

#include "core/FileDialog.h"
#include "documents/ReportPreview.h"
#include "reports/ProcessingRegister.h"
#include "support/WhenModal.h"
#include "widgets/DBChoiceBox.h"
#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"
#include "wizard/ProcessingPage.h"
#include "wizard/TRegistroTrattamenti.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using core::MessageBox;

namespace {

const char* const kProjectRows = "select ID, FINALITA from TRATTAMENTO where PROJECT_ID = "
                                 "(select min(ID) from PROJECTS) order by ID";

// The window as the command shows it, but not modal, so that the test drives it step by step.
struct ShownRegister : ShownWindow<TRegistroTrattamenti>
{
    using ShownWindow::ShownWindow;
    widgets::DBGrid* grid() const { return child<widgets::DBGrid>("Trattamenti"); }
    QString count() const { return child<QLabel>("Conteggio")->text(); }
    // Selects the grid's row as the user does, which posts the row being left.
    void selectRow(int gridRow)
    {
        grid()->setFocus();
        const QRect cell = grid()->visualRect(grid()->model()->index(gridRow, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// Makes the row with this key current, as a click on it would.
int rowOf(const db::Dataset& dataset, qint64 id)
{
    const int idIndex = dataset.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < dataset.recordCount(); ++row)
        if (dataset.value(row, idIndex).toLongLong() == id)
            return row;
    return -1;
}

// What a fresh data module reads from the file once the program has gone: only what was committed.
QVariant readBack(Program& p, qint64 id, const QString& column)
{
    p.window.reset();
    p.dm.CloseDatabase();
    TDMMain fresh;
    if (!fresh.OpenDatabase(p.file))
        qFatal("OpenDatabase: %s", qPrintable(fresh.lastError()));
    fresh.Trattamento.open();
    const int row = rowOf(fresh.Trattamento, id);
    return row < 0 ? QVariant(QStringLiteral("<no row>"))
                   : fresh.Trattamento.value(row, fresh.Trattamento.fieldIndex(column));
}

// How many rows of the project the register's rule finds complete, from what another attachment reads.
int completeRows(const Program& p)
{
    const QList<db::Row> rows = p.committed(
        QStringLiteral("select FINALITA, INTERESSATI, NATURA_ID, BASE_GIURIDICA, BASE_PARTICOLARI, "
                       "CATEGORIE_DATI, DESTINATARI, "
                       "TRASFERIMENTI, GARANZIE, TERMINI_CANCELLAZIONE from TRATTAMENTO where PROJECT_ID = "
                       "(select min(ID) from PROJECTS)"));
    const QStringList columns = {"FINALITA",         "INTERESSATI",          "NATURA_ID",   "BASE_GIURIDICA",
                                 "BASE_PARTICOLARI", "CATEGORIE_DATI",       "DESTINATARI", "TRASFERIMENTI",
                                 "GARANZIE",         "TERMINI_CANCELLAZIONE"};
    int complete = 0;
    for (const db::Row& row : rows)
        if (ProcessingRegister::missingItems([&](const QString& c) {
                return row.value(columns.indexOf(c));
            }).isEmpty())
            ++complete;
    return complete;
}

} // namespace

class TestRegistroTrattamenti : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        MessageBox::clearHistory();
        core::FileDialog::clearHistory();
    }

    // "Strumenti" offers both registers after the roles; the register opens modally over page 5's rows,
    // in their order, and closes the datasets it opened when it goes.
    void opensFromStrumenti()
    {
        Program p;
        QMenu* strumenti = nullptr;
        for (QAction* menu : p.w().menuBar()->actions())
            if (menu->text() == QStringLiteral("&Strumenti"))
                strumenti = menu->menu();
        QVERIFY(strumenti);
        QStringList items;
        for (QAction* a : strumenti->actions())
            items << a->text();
        QCOMPARE(items.mid(0, 5),
                 (QStringList{"Inserimento - Modifica Incarichi", "", "Registro dei &trattamenti",
                              "Registro delle &violazioni", ""}));

        const QList<db::Row> rows = p.committed(QLatin1String(kProjectRows));
        QVERIFY(rows.size() >= 3);
        QStringList shown;
        WhenModal<TRegistroTrattamenti> register_([&](TRegistroTrattamenti& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Registro dei trattamenti"));
            auto* grid = findNamed<widgets::DBGrid>(w, QStringLiteral("Trattamenti"));
            const int finalita = grid->datasetModel()->columnOf(QStringLiteral("FINALITA"));
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                shown << grid->model()->index(row, finalita).data().toString();
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        p.action("actRegistro")->trigger();
        QVERIFY(register_.seen());
        QStringList stored;
        for (const db::Row& row : rows)
            stored << row.value(1).toString();
        QCOMPARE(shown, stored);
        // Nothing opened them on page 0; the register closed what it opened.
        QVERIFY(!p.dm.Trattamento.isActive());
        QVERIFY(!p.dm.Natura.isActive());
        QVERIFY(!p.dm.Struttura.isActive());
    }

    // Opened from page 5, the register works on the page's own open dataset, which stays open after it;
    // what the page held unposted is saved before the register opens.
    void sharesPage5Rows()
    {
        Program p;
        QVERIFY(p.w().goToPage(TWinMain::PageTrattamenti));
        QVERIFY(p.dm.Trattamento.isActive());
        p.form<ProcessingPage>(TWinMain::PageTrattamenti)->Finalita->setFocus();
        Program::press(Qt::Key_End);
        Program::type(QStringLiteral(" (rivisto)"));
        QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Edit);
        const qint64 id = p.dm.Trattamento.fieldByName(QStringLiteral("ID")).value().toLongLong();
        bool seen = false;
        WhenModal<TRegistroTrattamenti> register_([&](TRegistroTrattamenti& w) {
            seen = true;
            QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Browse);
            w.reject();
        });
        p.action("actRegistro")->trigger();
        QVERIFY(seen);
        QVERIFY(p.committedValue(QStringLiteral("select FINALITA from TRATTAMENTO where ID = %1").arg(id))
                    .toString()
                    .endsWith(QStringLiteral(" (rivisto)")));
        QVERIFY(p.dm.Trattamento.isActive());
        QVERIFY(p.dm.Natura.isActive());
    }

    // Each kind of editor of the form writes into the row; choosing another row posts it and the data
    // module's rule commits it: a fresh data module reads it back.
    void formEditIsCommitted_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addRow("choice of art. 6") << "BaseGiuridica"
                                          << "BASE_GIURIDICA"
                                          << "c"
                                          << "c";
        QTest::addRow("memo") << "Destinatari"
                              << "DESTINATARI"
                              << "Consulente del lavoro; INPS e INAIL"
                              << "Consulente del lavoro; INPS e INAIL";
        QTest::addRow("line") << "Trasferimenti"
                              << "TRASFERIMENTI"
                              << "Svizzera (decisione di adeguatezza)"
                              << "Svizzera (decisione di adeguatezza)";
        QTest::addRow("erasure") << "TerminiCancellazione"
                                 << "TERMINI_CANCELLAZIONE"
                                 << "10 anni dalla cessazione"
                                 << "10 anni dalla cessazione";
    }
    void formEditIsCommitted()
    {
        QFETCH(QString, editor);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Program p;
        qint64 id = 0;
        {
            ShownRegister s(p);
            s.selectRow(0);
            id = p.dm.Trattamento.fieldByName(QStringLiteral("ID")).value().toLongLong();
            auto* target = findNamed<QWidget>(s.window, editor);
            target->setFocus();
            if (auto* choice = qobject_cast<widgets::DBChoiceBox*>(target)) {
                // The choice's keys: Home goes to "(da scegliere)", each Down one letter further.
                QTest::keyClick(choice, Qt::Key_Home);
                for (int i = 0; i <= typed.at(0).unicode() - 'a'; ++i)
                    QTest::keyClick(choice, Qt::Key_Down);
                QCOMPARE(choice->code(), typed);
            } else {
                QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(target, Qt::Key_Delete);
                QTest::keyClicks(target, typed);
            }
            QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Edit);
            s.selectRow(1);
            QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Browse);
            QCOMPARE(p.committedValue(
                          QStringLiteral("select %1 from TRATTAMENTO where ID = %2").arg(column).arg(id))
                         .toString(),
                     stored);
        }
        QCOMPARE(readBack(p, id, column).toString(), stored);
    }

    // The count follows the rows as they are completed, also before they are posted; the row's mark says
    // "completo" once nothing is missing, and the list of missing items empties.
    void countFollowsCompletion()
    {
        Program p;
        // Two rows lack an item each, whatever the sample holds.
        p.execute(
            {QStringLiteral("update TRATTAMENTO set DESTINATARI = null where ID = (select min(ID) from "
                            "TRATTAMENTO)"),
             QStringLiteral("update TRATTAMENTO set BASE_GIURIDICA = null where ID = (select max(ID) from "
                            "TRATTAMENTO)")});
        ShownRegister s(p);
        const int rows = p.dm.Trattamento.recordCount();
        const int complete = completeRows(p);
        QVERIFY(complete <= rows - 2);
        QCOMPARE(s.window.completeCount(), complete);
        QCOMPARE(s.count(), QStringLiteral("%1 trattamenti su %2 completi").arg(complete).arg(rows));

        // The first incomplete row, filled item by item.
        int target = -1;
        auto* grid = s.grid();
        for (int row = 0; row < grid->model()->rowCount() && target < 0; ++row)
            if (grid->model()->index(row, 0).data().toString() != QStringLiteral("completo"))
                target = row;
        QVERIFY(target >= 0);
        s.selectRow(target);
        db::Dataset& t = p.dm.Trattamento;
        const auto fill = [&](const char* column, const QString& value) {
            if (t.fieldByName(QLatin1String(column)).asString().trimmed().isEmpty()) {
                t.edit();
                t.fieldByName(QLatin1String(column)).setValue(value);
            }
        };
        fill("BASE_GIURIDICA", QStringLiteral("b"));
        fill("BASE_PARTICOLARI", QStringLiteral("b"));
        fill("CATEGORIE_DATI", QStringLiteral("Dati anagrafici"));
        fill("DESTINATARI", QStringLiteral("Nessuno all'esterno"));
        fill("TRASFERIMENTI", QStringLiteral("Nessuno"));
        fill("TERMINI_CANCELLAZIONE", QStringLiteral("5 anni"));
        QCOMPARE(s.window.completeCount(), complete + 1);
        QCOMPARE(s.count(), QStringLiteral("%1 trattamenti su %2 completi").arg(complete + 1).arg(rows));
        QCOMPARE(grid->model()->index(target, 0).data().toString(), QStringLiteral("completo"));
        QCOMPARE(s.child<QLabel>("Mancanti")->text(),
                 QStringLiteral("Tutte le voci del registro sono compilate."));

        // A transfer abroad asks for its safeguards.
        t.fieldByName(QStringLiteral("TRASFERIMENTI")).setValue(QStringLiteral("Stati Uniti"));
        t.fieldByName(QStringLiteral("GARANZIE")).setValue(QVariant());
        QCOMPARE(s.window.completeCount(), complete);
        QVERIFY(
            s.child<QLabel>("Mancanti")->text().contains(QStringLiteral("Garanzie"), Qt::CaseInsensitive));
    }

    // The art. 9/10 choice is open only where the nature of the data is sensitive, health or judicial.
    void specialBasisFollowsNature()
    {
        Program p;
        ShownRegister s(p);
        auto* special = s.child<widgets::DBChoiceBox>("BaseParticolari");
        int seen = 0;
        for (int row = 0; row < s.grid()->model()->rowCount(); ++row) {
            s.selectRow(row);
            const int natura = p.dm.Trattamento.fieldByName(QStringLiteral("NATURA_ID")).asInteger();
            QCOMPARE(special->isEnabled(), natura == 4 || natura == 5);
            seen |= special->isEnabled() ? 1 : 2;
        }
        QCOMPARE(seen, 3);
    }

    // An empty row's categories are proposed from its nature on request, and only replace a text after a
    // question answered yes.
    void categoriesProposed()
    {
        Program p;
        ShownRegister s(p);
        db::Dataset& t = p.dm.Trattamento;
        s.selectRow(0);
        t.edit();
        t.fieldByName(QStringLiteral("CATEGORIE_DATI")).setValue(QVariant());
        auto* memo = s.child<widgets::DBMemo>("CategorieDati");
        const QString placeholder = memo->placeholderText();
        QVERIFY(!placeholder.isEmpty());
        QTest::mouseClick(s.child<QPushButton>("Proponi"), Qt::LeftButton);
        const QString proposed = t.fieldByName(QStringLiteral("CATEGORIE_DATI")).asString();
        QVERIFY(!proposed.isEmpty());
        QVERIFY(placeholder.endsWith(proposed));
        QVERIFY(MessageBox::history().isEmpty());

        t.fieldByName(QStringLiteral("CATEGORIE_DATI")).setValue(QStringLiteral("Scritto a mano"));
        MessageBox::setNextAnswer(MessageBox::No);
        QTest::mouseClick(s.child<QPushButton>("Proponi"), Qt::LeftButton);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(t.fieldByName(QStringLiteral("CATEGORIE_DATI")).asString(),
                 QStringLiteral("Scritto a mano"));
    }

    // The company's contacts are posted and committed as soon as the focus leaves them.
    void contactsCommittedOnLeaving()
    {
        Program p;
        ShownRegister s(p);
        auto* email = s.child<widgets::DBTextEdit>("Email");
        email->setFocus();
        QTest::keyClick(email, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(email, QStringLiteral("privacy@esempio.it"));
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Edit);
        QVERIFY(p.committedValue(QStringLiteral("select EMAIL from ANAGRAFICA")).toString() !=
                QStringLiteral("privacy@esempio.it"));
        s.grid()->setFocus();
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Browse);
        QCOMPARE(p.committedValue(QStringLiteral("select EMAIL from ANAGRAFICA")).toString(),
                 QStringLiteral("privacy@esempio.it"));
    }

    // Whichever way the window is closed, what was typed and not yet posted is kept.
    void closingKeepsTheEdit_data()
    {
        QTest::addColumn<int>("way");
        QTest::addRow("Esc") << 0;
        QTest::addRow("Chiudi") << 1;
        QTest::addRow("title bar") << 2;
    }
    void closingKeepsTheEdit()
    {
        QFETCH(int, way);
        Program p;
        qint64 id = 0;
        {
            ShownRegister s(p);
            s.selectRow(1);
            id = p.dm.Trattamento.fieldByName(QStringLiteral("ID")).value().toLongLong();
            auto* memo = s.child<widgets::DBMemo>("Garanzie");
            memo->setFocus();
            QTest::keyClicks(memo, QStringLiteral("Clausole contrattuali tipo"));
            auto* email = s.child<widgets::DBTextEdit>("Pec");
            email->setFocus();
            QTest::keyClicks(email, QStringLiteral("x"));
            QVERIFY(p.dm.Anagrafica.isEditing());
            email->setFocus();
            if (way == 0)
                QTest::keyClick(email, Qt::Key_Escape);
            else if (way == 1)
                QTest::mouseClick(s.child<QPushButton>("ChiudiBtn"), Qt::LeftButton);
            else
                s.window.close();
            QVERIFY(!s.window.isVisible());
            QVERIFY(MessageBox::history().isEmpty());
        }
        QVERIFY(p.committedValue(QStringLiteral("select GARANZIE from TRATTAMENTO where ID = %1").arg(id))
                    .toString()
                    .contains(QStringLiteral("Clausole contrattuali tipo")));
        QVERIFY(p.committedValue(QStringLiteral("select PEC from ANAGRAFICA"))
                    .toString()
                    .endsWith(QLatin1Char('x')));
    }

    // The session ends (the desktop logs out, a signal) while the register is open over page 0: what it holds
    // is posted and committed all the same, with nobody asked.
    void sessionEndKeepsTheEdit()
    {
        Program p;
        ShownRegister s(p);
        s.selectRow(0);
        const qint64 id = p.dm.Trattamento.fieldByName(QStringLiteral("ID")).value().toLongLong();
        auto* memo = s.child<widgets::DBMemo>("TerminiCancellazione");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Sei mesi. "));
        auto* phone = s.child<widgets::DBTextEdit>("Telefono");
        phone->setFocus();
        QTest::keyClick(phone, Qt::Key_End);
        QTest::keyClicks(phone, QStringLiteral(" int. 2"));
        QVERIFY(p.dm.Trattamento.isEditing());
        QVERIFY(p.dm.Anagrafica.isEditing());
        p.w().endSession();
        QVERIFY(MessageBox::history().isEmpty());
        QVERIFY(p.committedValue(
                     QStringLiteral("select TERMINI_CANCELLAZIONE from TRATTAMENTO where ID = %1").arg(id))
                    .toString()
                    .contains(QStringLiteral("Sei mesi. ")));
        QVERIFY(p.committedValue(QStringLiteral("select TELEFONO from ANAGRAFICA"))
                    .toString()
                    .endsWith(QStringLiteral(" int. 2")));
    }

    // Without a company row there is nothing to add the contacts to: the fields are read-only and a note
    // says where the company is entered.
    void noCompanyYet()
    {
        Program p(QStringLiteral("db/privacydb.fdb"));
        QVERIFY(p.committed(QStringLiteral("select ID from ANAGRAFICA")).isEmpty());
        ShownRegister s(p);
        QVERIFY(s.child<QLabel>("CompanyNote")->isVisible());
        auto* email = s.child<widgets::DBTextEdit>("Email");
        QVERIFY(email->isReadOnly());
        email->setFocus();
        QTest::keyClicks(email, QStringLiteral("a@b.it"));
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Browse);
        QVERIFY(p.dm.Anagrafica.isEmpty());
    }

    // A post the database refuses (another user deleted the row meanwhile) keeps the row in edit with the
    // data layer's message; closing then asks, and No keeps the window, Yes drops the edit.
    void refusedPostIsKept()
    {
        Program p;
        ShownRegister s(p);
        s.selectRow(0);
        const qint64 id = p.dm.Trattamento.fieldByName(QStringLiteral("ID")).value().toLongLong();
        {
            OpenDatabase other(p.fixture.file(p.file));
            db::Query q(&other.transaction);
            q.setSql(QStringLiteral("delete from TRATTAMENTO where ID = %1").arg(id));
            q.execute();
            other.transaction.commit();
        }
        auto* memo = s.child<widgets::DBMemo>("Destinatari");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Banca"));
        s.selectRow(1);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Critical);
        QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Edit);
        QCOMPARE(p.dm.Trattamento.fieldByName(QStringLiteral("ID")).value().toLongLong(), id);

        MessageBox::setNextAnswer(MessageBox::No);
        QTest::keyClick(memo, Qt::Key_Escape);
        QVERIFY(s.window.isVisible());
        QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Question);
        QVERIFY(MessageBox::history().constLast().text.contains(QStringLiteral("chiudere il registro")));
        QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Edit);

        MessageBox::setNextAnswer(MessageBox::Yes);
        QTest::keyClick(memo, Qt::Key_Escape);
        QVERIFY(!s.window.isVisible());
        QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Browse);
        QVERIFY(p.committed(QStringLiteral("select ID from TRATTAMENTO where ID = %1").arg(id)).isEmpty());
    }

    // Export writes the register in the format of the name chosen; the preview shows its pages.
    void exportAndPreview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("start");
        QTest::addRow("pdf") << "registro.pdf" << QString() << QByteArray("%PDF");
        QTest::addRow("rtf") << "registro.rtf" << QString() << QByteArray("{\\rtf");
        QTest::addRow("odt") << "registro.odt" << QString() << QByteArray("PK");
        QTest::addRow("html by filter") << "registro"
                                        << "Pagina web (*.html)" << QByteArray("<");
        QTest::addRow("ods") << "registro.ods" << QString() << QByteArray("PK");
        QTest::addRow("csv") << "registro.csv" << QString() << QByteArray("\xEF\xBB\xBF");
    }
    void exportAndPreview()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QByteArray, start);
        Program p;
        ShownRegister s(p);
        QTemporaryDir out;
        core::FileDialog::setNextAnswer(out.filePath(name), filter);
        QTest::mouseClick(s.child<QPushButton>("EsportaBtn"), Qt::LeftButton);
        QCOMPARE(core::FileDialog::history().size(), 1);
        QCOMPARE(core::FileDialog::history().constFirst().filters.size(), 6);
        const QString written =
            filter.isEmpty() ? out.filePath(name) : out.filePath(name + QStringLiteral(".html"));
        QFile file(written);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
        QVERIFY(file.peek(start.size()) == start);
        if (name.endsWith(QStringLiteral(".csv"))) {
            const QString csv = QString::fromUtf8(file.readAll());
            QVERIFY(csv.contains(p.dm.Trattamento.fieldByName(QStringLiteral("FINALITA")).asString()));
        }
        if (name.endsWith(QStringLiteral(".pdf"))) {
            QVERIFY(RegisterWindowChecks::previewPages(s.window) > 0);
        }
    }

    void placementKept()
    {
        Program p;
        RegisterWindowChecks::placementKept<TRegistroTrattamenti>(p, QStringLiteral("RegistroTrattamenti"));
    }

    // Laid out at a small laptop's size and at a large screen's: nothing cut off or overlapping, every
    // mnemonic used once, Tab walks the company, the list, the row's items and the buttons.
    void layoutAndKeyboard_data() { RegisterWindowChecks::addScreenSizes(); }
    void layoutAndKeyboard()
    {
        QFETCH(QSize, size);
        Program p;
        ShownRegister s(p);
        RegisterWindowChecks::laysOut(s.window, size);
        if (QTest::currentTestFailed())
            return;

        // The first row's data are health data: every editor of the form is open.
        s.selectRow(0);
        QVERIFY(s.child<QWidget>("BaseParticolari")->isEnabled());
        s.child<QWidget>("Email")->setFocus();
        QStringList walk;
        for (int i = 0; i < 20; ++i) {
            walk << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(walk, (QStringList{"Email",
                                    "Pec",
                                    "Telefono",
                                    "Rappresentante",
                                    "DpoNome",
                                    "DpoContatti",
                                    "Contitolari",
                                    "Trattamenti",
                                    "BaseGiuridica",
                                    "BaseParticolari",
                                    "BaseNote",
                                    "Trasferimenti",
                                    "Garanzie",
                                    "CategorieDati",
                                    "Proponi",
                                    "Destinatari",
                                    "TerminiCancellazione",
                                    "AnteprimaBtn",
                                    "EsportaBtn",
                                    "ChiudiBtn"}));
    }
};

QTEST_MAIN(TestRegistroTrattamenti)
#include "TestRegistroTrattamenti.moc"
