/*
 * Tests DBNav, the row of ten buttons that moves through, edits, posts, cancels and refreshes a
 * bound db::Dataset. Each test builds a Fixture on a temporary database holding a three-row table.
 * The fixture gives the dataset its select, insert, update and delete SQL and a required NAME
 * field, then binds the navigator to it. enabled() turns the buttons' enabled states into a
 * ten-character string, so one data-driven test can check the buttons after any sequence of steps.
 * Other tests check the delete confirmation and a refused post through the recorded MessageBox
 * history, moving focus between buttons by keyboard, and unbinding.
 */
#include "core/MessageBox.h"
#include "db/Dataset.h"
#include "support/TempDatabase.h"
#include "widgets/DBNav.h"

#include <QTest>
#include <QToolButton>

using core::MessageBox;

namespace {

// Three rows, ids 1 to 3, so a first, a middle and a last row all exist.
const char* kSchema = "create table t (id integer not null primary key, name varchar(20) not null);\n"
                      "insert into t values (1, 'uno');\n"
                      "insert into t values (2, 'due');\n"
                      "insert into t values (3, 'tre');\n"
                      "commit;\n";

struct Fixture
{
    // The history is cleared first, so each test sees only the message boxes it caused. NAME is
    // required and captioned "Nome", which is what refusedPost expects in its error text.
    Fixture()
    {
        MessageBox::clearHistory();
        data.setSelectSql("select id, name from t order by id");
        data.setInsertSql("insert into t (id, name) values (:ID, :NAME)");
        data.setUpdateSql("update t set name = :NAME where id = :OLD_ID");
        data.setDeleteSql("delete from t where id = :OLD_ID");
        data.setFieldCaption("NAME", "Nome");
        data.setFieldRequired("NAME", true);
        nav.setDataSource(&data);
    }

    // The enabled buttons, as a string of their initials in button order ("-" for a disabled one).
    QString enabled() const
    {
        // Ten letters, one per button in DBNav::Button order, so character i of the result stands
        // for button i.
        static const char kInitials[] = "FPNLIDEOCR";
        QString result;
        for (int i = 0; i < DBNav::ButtonCount; ++i)
            result +=
                nav.button(DBNav::Button(i))->isEnabled() ? QLatin1Char(kInitials[i]) : QLatin1Char('-');
        return result;
    }

    // Members are built in declaration order: the temporary database, the attachment on its path,
    // then the dataset on that attachment's transaction. Destruction runs the other way, so the
    // dataset goes before the attachment it uses.
    TempDatabase temp{kSchema};
    OpenDatabase open{temp.path};
    db::Dataset data{"T", &open.transaction};
    DBNav nav;
};

} // namespace

class TestDBNav : public QObject
{
    Q_OBJECT
private slots:
    // Needs no dataset: an unbound navigator already carries all ten tooltips.
    void hints()
    {
        DBNav nav;
        QStringList hints;
        for (int i = 0; i < DBNav::ButtonCount; ++i)
            hints << nav.button(DBNav::Button(i))->toolTip();
        QCOMPARE(hints, (QStringList{"Vai al primo", "Precedente", "Successivo", "Vai all'ultimo",
                                     "Inserisci", "Elimina", "Modifica", "Salva le modifiche",
                                     "Annulla le modifiche", "Aggiorna la visualizzazione"}));
    }

    // Buttons follow the dataset: F first, P prior, N next, L last, I insert, D delete, E edit, O post,
    // C cancel, R refresh.
    void states_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // A fixture whose dataset is never opened has every button off.
        QTest::addRow("closed") << ""
                                << "----------";
        // On row 0, First and Prior are off, and Post and Cancel stay off outside editing and
        // inserting.
        QTest::addRow("first row") << "open"
                                   << "--NLIDE--R";
        QTest::addRow("middle row") << "open next"
                                    << "FPNLIDE--R";
        QTest::addRow("last row") << "open last"
                                  << "FP--IDE--R";
        // While editing, Edit itself is off and Post and Cancel come on; First and Prior stay off
        // because the row is still row 0.
        QTest::addRow("editing") << "open edit"
                                 << "--NLID-OCR";
        // Insert from row 0 turns First and Prior on and Next and Last off, the reverse of the
        // editing row.
        QTest::addRow("inserting") << "open insert"
                                   << "FP--ID-OCR";
        // With no rows left, only Insert, Edit and Refresh stay on.
        QTest::addRow("empty") << "open deleteall"
                               << "----I-E--R";
        QTest::addRow("closed again") << "open close"
                                      << "----------";
    }
    // Steps are split on spaces, and an unknown step is skipped. deleteall removes rows through
    // the dataset, not the navigator, so no confirmation is asked.
    void states()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        Fixture f;
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("open"))
                f.data.open();
            else if (step == QLatin1String("next"))
                f.nav.click(DBNav::Next);
            else if (step == QLatin1String("last"))
                f.nav.click(DBNav::Last);
            else if (step == QLatin1String("edit"))
                f.nav.click(DBNav::Edit);
            else if (step == QLatin1String("insert"))
                f.nav.click(DBNav::Insert);
            else if (step == QLatin1String("close"))
                f.data.close();
            else if (step == QLatin1String("deleteall"))
                while (!f.data.isEmpty())
                    f.data.remove();
        }
        QCOMPARE(f.enabled(), expected);
    }

    // Clicking Delete always asks one Question box, and setNextAnswer scripts its reply. Ok
    // deletes the current row, leaving 2 of 3; Cancel keeps 3. The count after refresh shows
    // whether the delete reached the database.
    void deleteAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::addRow("confirmed") << int(MessageBox::Ok) << 2;
        QTest::addRow("refused") << int(MessageBox::Cancel) << 3;
    }
    void deleteAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        Fixture f;
        f.data.open();
        MessageBox::setNextAnswer(MessageBox::Button(answer));
        QTest::mouseClick(f.nav.button(DBNav::Delete), Qt::LeftButton);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Question);
        QCOMPARE(f.data.recordCount(), rows);
        f.data.refresh();
        QCOMPARE(f.data.recordCount(), rows);
    }

    // A refused post reaches the error box; the row stays in insert state.
    void refusedPost()
    {
        // ID 9 is set but NAME is left empty, so the post fails on the required field. Cancel then
        // drops the insert and leaves the three original rows.
        Fixture f;
        f.data.open();
        f.nav.click(DBNav::Insert);
        f.data.fieldByName("ID").setAsInteger(9);
        QTest::mouseClick(f.nav.button(DBNav::Post), Qt::LeftButton);
        QCOMPARE(f.data.state(), db::Dataset::Insert);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Critical);
        QVERIFY(MessageBox::history().constFirst().text.contains(QStringLiteral("\"Nome\"")));
        f.nav.click(DBNav::Cancel);
        QCOMPARE(f.data.state(), db::Dataset::Browse);
        QCOMPARE(f.data.recordCount(), 3);
    }

    // On the keyboard: arrows pick a button within the ends, Space and Enter press it; a disabled button
    // does nothing.
    void keyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("current");
        // Focus starts on First, index 0; four Rights reach Insert, index 4, and Space presses it.
        // The new row sits at index 3, after the three rows.
        QTest::addRow("insert") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                              Qt::Key_Space}
                                << int(DBNav::Insert) << int(db::Dataset::Insert) << 3;
        // Left on First stays there, since the arrows stop at the ends; three Rights reach Last,
        // and Return moves to row 2.
        QTest::addRow("last by enter")
            << QList<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}
            << int(DBNav::Last) << int(db::Dataset::Browse) << 2;
        // End jumps to Refresh, index 9, and Right stays there; two Lefts reach Post, index 7.
        // Post is disabled in Browse, so Space leaves row 0 as it was.
        QTest::addRow("end then disabled post")
            << QList<int>{Qt::Key_End, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Space}
            << int(DBNav::Post) << int(db::Dataset::Browse) << 0;
        // Home returns to First; two Rights reach Next, and Enter moves to row 1.
        QTest::addRow("home then next")
            << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Enter}
            << int(DBNav::Next) << int(db::Dataset::Browse) << 1;
    }
    void keyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, focused);
        QFETCH(int, state);
        QFETCH(int, current);
        Fixture f;
        f.data.open();
        // Qt::TabFocus: the navigator takes focus by Tab only, not by a click.
        QCOMPARE(f.nav.focusPolicy(), Qt::TabFocus);
        for (int key : keys)
            QTest::keyClick(&f.nav, Qt::Key(key));
        QCOMPARE(int(f.nav.focusedButton()), focused);
        QCOMPARE(int(f.data.state()), state);
        QCOMPARE(f.data.currentRow(), current);
        // No key sequence raises a message box, not even a press on the disabled Post.
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Unbound, the navigator neither acts on nor follows its former dataset.
    void unbinding()
    {
        // After setDataSource(nullptr), moving and editing the dataset directly leaves every
        // button off. Clicking Cancel leaves the dataset in Edit.
        Fixture f;
        f.data.open();
        f.nav.setDataSource(nullptr);
        QCOMPARE(f.enabled(), QStringLiteral("----------"));
        f.data.next();
        f.data.edit();
        QCOMPARE(f.enabled(), QStringLiteral("----------"));
        f.nav.click(DBNav::Cancel);
        QCOMPARE(f.data.state(), db::Dataset::Edit);
    }
};

QTEST_MAIN(TestDBNav)
#include "TestDBNav.moc"
