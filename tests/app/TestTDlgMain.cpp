/*
 * Tests the initial dialog: its fixed layout and fonts, typing and correcting the birth date by
 * keyboard, the tab order, when "&Avanti" is enabled, and what the dialog saves and restores
 * through `FS` and the settings file. Every test builds a `Folder` before its dialog, so the
 * dialog's settings go to a temporary directory. Locals are destroyed in reverse order, so the
 * dialog is destroyed first. That matters because the dialog writes its values back when it goes,
 * as `discardedUnshownWritesBack` shows. Tests that check stored values call `FS.restore()` before
 * touching any field.
 */
#include "app/OptionalDateEdit.h"
#include "app/ProgramFonts.h"
#include "app/TDlgMain.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "support/LayoutCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The six line edits that, together with `TitData`, must hold more than blanks for "&Avanti" to be
// enabled. They are found by object name, so each entry must match a child's name in the dialog.
const QStringList kFields = {"TitRagSog", "TitNascita", "TitUID", "TitPSWD", "RedRagSoc", "RedQLF"};

// A program folder of its own, so that the dialog's settings file is "<folder>/tutelio.ini".
struct Folder
{
    // The member `dir` is built before this body runs, so its path is valid here. The override
    // must be in place before a `TDlgMain` is constructed.
    Folder() { core::ProgramFolder::setOverride(dir.path(), QStringLiteral("tutelio")); }
    // Runs before `dir` is destroyed, so the override is cleared while the folder still exists. An
    // empty path resets the override.
    ~Folder() { core::ProgramFolder::setOverride(QString()); }

    // A new `SettingsFile` on the same file at each call, so a test can read it after the dialog
    // has written.
    core::SettingsFile settings() const
    {
        return core::SettingsFile(dir.filePath(QStringLiteral("tutelio.ini")));
    }
    QString get(const QString& key) const
    {
        // An absent key reads as "<missing>", which keeps it apart from a value stored empty.
        return settings().readString(QStringLiteral("MainData"), key, QStringLiteral("<missing>"));
    }

    QTemporaryDir dir;
};

// Each field gets a distinct text that is not blank, and the date gets 1 January 1970. This is
// enough to enable "&Avanti", which `avanti` checks before changing anything.
void fillAll(TDlgMain& dialog)
{
    for (const QString& name : kFields)
        dialog.findChild<QLineEdit*>(name)->setText(name + QStringLiteral(" valore"));
    dialog.TitData->setDate(QDate(1970, 1, 1));
}

} // namespace

class TestTDlgMain : public QObject
{
    Q_OBJECT
private slots:
    // A dialog with no stored settings: nothing restored, so every field is empty and "&Avanti" is
    // off.
    void layout()
    {
        Folder folder;
        TDlgMain dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tutelio - Informazioni iniziali"));
        // Never below the designed size; a wider fallback font may make it larger (layoutFits).
        QVERIFY(dialog.width() >= 526 && dialog.height() >= 378);
        // Equal minimum and maximum sizes make the dialog fixed-size: the user cannot resize it.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(dialog.font().pointSize(), 8);
        QStringList groups;
        for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
            groups << box->title();
        // The titles keep their leading and trailing spaces, in the order `findChildren` returns
        // the boxes.
        QCOMPARE(groups, (QStringList{" Titolare del trattamento dei dati ", " Redattore del D.P.S. "}));
        QCOMPARE(dialog.TitPSWD->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.HideFirst->text(), QStringLiteral("Nascondi questo dialogo al prossimo riavvio"));
        QVERIFY(!dialog.HideFirst->isChecked());
        QCOMPARE(dialog.CancelBtn->text(), QStringLiteral("&Rinuncia"));
        QCOMPARE(dialog.OkBtn->text(), QStringLiteral("&Avanti"));
        QVERIFY(!dialog.OkBtn->isEnabled());
        // The date starts empty: no date, blank text.
        QVERIFY(!dialog.TitData->date().isValid());
        QVERIFY(dialog.TitData->isEmpty());
        QVERIFY(dialog.TitData->findChild<QAction*>(QStringLiteral("calendarButton")));
    }

    // Laid out on Tahoma, the dialog must fit with the system's fallback face too: no text cut off, no
    // label on its group's caption or frame, nothing on top of anything else.
    void layoutFits_data()
    {
        QTest::addColumn<bool>("tahoma");
        // First without Tahoma: once registered, a font stays until it is removed again.
        QTest::addRow("fallback face") << false;
        QTest::addRow("free Tahoma") << true;
    }

    void layoutFits()
    {
        QFETCH(bool, tahoma);
        // -1 means no font was registered. The guard removes the font at scope end, even when
        // `QFAIL` or `QSKIP` leaves the function early.
        int registered = -1;
        const auto unregister = qScopeGuard([&] {
            if (registered >= 0)
                QFontDatabase::removeApplicationFont(registered);
        });
        if (tahoma) {
            registered = ProgramFonts::installTahoma();
            // `installTahoma` may return without Tahoma becoming available, so the family is
            // checked by name.
            if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
                QFAIL("no Tahoma: fonts-wine is missing (setup.sh installs it)");
        } else if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
            QSKIP("this system has a Tahoma of its own: the fallback face cannot be seen here");
        }
        Folder folder;
        TDlgMain dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // `QFontInfo` gives the face actually used, not the one requested. Without Tahoma it must
        // report another family.
        QCOMPARE(QFontInfo(dialog.TitRagSog->font()).family() == QLatin1String("Tahoma"), tahoma);
        const QStringList problems = LayoutCheck::problems(&dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // With the font it was designed on, the designed size.
        if (tahoma)
            QCOMPARE(dialog.size(), QSize(526, 378));
    }

    // Keyboard only: a date is typed into the empty edit as it is written, slashes and all, and the keys
    // stay in the edit: the next field gets nothing. Deleting all of it empties it again.
    void typingTheDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::addRow("with slashes") << "12/03/1965" << QDate(1965, 3, 12);
        QTest::addRow("digits only") << "17051980" << QDate(1980, 5, 17);
        QTest::addRow("short day and month") << "3/4/1965" << QDate(1965, 4, 3);
        QTest::addRow("letters ignored") << "12a/03b/1965c" << QDate(1965, 3, 12);
    }
    void typingTheDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        Folder folder;
        TDlgMain dialog;
        fillAll(dialog);
        // Blank the date that `fillAll` set, and clear `TitUID` (the next field in tab order) so
        // stray keys would show there.
        dialog.TitData->setDate(QDate());
        dialog.TitUID->clear();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.TitData->setFocus();
        // Keys go to whatever has focus, as for a user. If the edit passed focus on, the next
        // field would receive them.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCOMPARE(QApplication::focusWidget(), dialog.TitData);
        QCOMPARE(dialog.TitData->date(), expected);
        QCOMPARE(dialog.TitData->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(dialog.TitUID->text().isEmpty());
        dialog.TitUID->setText(QStringLiteral("utente"));
        QVERIFY(dialog.OkBtn->isEnabled());
        // Ctrl+A then Delete removes the whole text. The date becomes invalid again, and that
        // alone disables "&Avanti".
        QTest::keyClick(dialog.TitData, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.TitData, Qt::Key_Delete);
        QVERIFY(!dialog.TitData->date().isValid());
        QVERIFY(!dialog.OkBtn->isEnabled());
    }

    // Correcting a date: Backspace takes back the last digits, Home goes back to the day to type over it;
    // a date typed halfway is no date, and leaving the edit shows the date it held.
    void correctingTheDate()
    {
        Folder folder;
        TDlgMain dialog;
        fillAll(dialog);
        dialog.TitData->setDate(QDate());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.TitData->setFocus();
        // Trace: Backspace removes the last "6", leaving "12/03/196", which is no date. Typing "5"
        // gives 12/03/1965. Home and "21" type over the day: 21/03/1965. End and two Backspaces
        // leave "21/03/19". Tab then shows the last whole date again.
        QTest::keyClicks(dialog.TitData, QStringLiteral("12/03/1966"));
        QTest::keyClick(dialog.TitData, Qt::Key_Backspace);
        QVERIFY(!dialog.TitData->date().isValid());
        QVERIFY(!dialog.OkBtn->isEnabled());
        QTest::keyClicks(dialog.TitData, QStringLiteral("5"));
        QCOMPARE(dialog.TitData->date(), QDate(1965, 3, 12));
        QTest::keyClick(dialog.TitData, Qt::Key_Home);
        QTest::keyClicks(dialog.TitData, QStringLiteral("21"));
        QCOMPARE(dialog.TitData->date(), QDate(1965, 3, 21));
        QTest::keyClick(dialog.TitData, Qt::Key_End);
        QTest::keyClick(dialog.TitData, Qt::Key_Backspace);
        QTest::keyClick(dialog.TitData, Qt::Key_Backspace);
        QTest::keyClick(dialog.TitData, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.TitUID);
        QCOMPARE(dialog.TitData->text(), QStringLiteral("21/03/1965"));
        QCOMPARE(dialog.TitData->date(), QDate(1965, 3, 21));
    }

    void tabOrder()
    {
        Folder folder;
        TDlgMain dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QList<QWidget*> order = {dialog.TitRagSog, dialog.TitNascita, dialog.TitData, dialog.TitUID,
                                       dialog.TitPSWD,   dialog.RedRagSoc,  dialog.RedQLF,  dialog.HideFirst,
                                       dialog.CancelBtn, dialog.OkBtn};
        // The titolare's name has the focus first; "&Avanti" takes part once it is enabled.
        QCOMPARE(QApplication::focusWidget(), dialog.TitRagSog);
        // Filling all fields enables "&Avanti", so it joins the tab chain and the walk can reach
        // it.
        fillAll(dialog);
        for (QWidget* expected : order) {
            QWidget* focus = QApplication::focusWidget();
            // Focus may sit on a child of a listed widget. Walking up the parents finds the listed
            // widget that owns it.
            while (focus && !order.contains(focus))
                focus = focus->parentWidget();
            QCOMPARE(focus, expected);
            // Tab is sent to the real focus widget, not the listed parent, as a key press from the
            // user would be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }

    // "&Avanti" follows the seven fields whatever changes them.
    void avanti_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("all filled") << QString() << QString() << true;
        // Two rows per field, each expected to disable "&Avanti": text removed, and spaces with a
        // tab. So the check ignores whitespace.
        for (const QString& name : kFields) {
            QTest::addRow("%s cleared", qPrintable(name)) << name << QString() << false;
            QTest::addRow("%s blanks only", qPrintable(name)) << name << QStringLiteral("  \t ") << false;
        }
        QTest::addRow("date cleared") << QStringLiteral("TitData") << QString() << false;
        // A single letter among blanks is enough: the row with one letter among blanks stays
        // enabled.
        QTest::addRow("one letter among blanks")
            << QStringLiteral("RedQLF") << QStringLiteral("  x ") << true;
    }
    void avanti()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        Folder folder;
        TDlgMain dialog;
        fillAll(dialog);
        QVERIFY(dialog.OkBtn->isEnabled());
        // The date has no text to set: it is made invalid instead.
        if (field == QLatin1String("TitData"))
            dialog.TitData->setDate(QDate());
        else if (!field.isEmpty())
            dialog.findChild<QLineEdit*>(field)->setText(text);
        QCOMPARE(dialog.OkBtn->isEnabled(), enabled);
        // The check box plays no part.
        dialog.HideFirst->setChecked(true);
        QCOMPARE(dialog.OkBtn->isEnabled(), enabled);
    }

    void typingEnablesAvanti()
    {
        Folder folder;
        TDlgMain dialog;
        // The date is set first, so the button depends only on the six text fields. It comes on
        // just after the last one receives "abc".
        dialog.TitData->setDate(QDate(1980, 5, 17));
        for (const QString& name : kFields) {
            QVERIFY(!dialog.OkBtn->isEnabled());
            QTest::keyClicks(dialog.findChild<QLineEdit*>(name), QStringLiteral("abc"));
        }
        QVERIFY(dialog.OkBtn->isEnabled());
        // Backspace leaves "ab", still not blank. Only `clear()` empties the field and disables
        // the button.
        QTest::keyClick(dialog.RedQLF, Qt::Key_Backspace);
        QVERIFY(dialog.OkBtn->isEnabled());
        dialog.RedQLF->clear();
        QVERIFY(!dialog.OkBtn->isEnabled());
    }

    void avantiSavesEverything()
    {
        Folder folder;
        TDlgMain dialog;
        // Restoring an empty file first, as start-up does, so the save path runs as in use.
        dialog.FS.restore();
        fillAll(dialog);
        dialog.HideFirst->setChecked(true);
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const core::SettingsFile::Pairs stored = folder.settings().readSection(QStringLiteral("MainData"));
        QStringList keys;
        for (const auto& [key, value] : stored)
            keys << key;
        // The keys in the order `readSection` returns them. `Initialized` comes last, after the
        // date.
        QCOMPARE(keys, (QStringList{"FormVersion", "HideFirst_Checked", "RedQLF_Text", "RedRagSoc_Text",
                                    "TitNascita_Text", "TitPSWD_Text", "TitRagSog_Text", "TitUID_Text",
                                    "TitData_Date", "Initialized"}));
        QCOMPARE(folder.get("FormVersion"), QStringLiteral("0"));
        QCOMPARE(folder.get("HideFirst_Checked"), QStringLiteral("True"));
        QCOMPARE(folder.get("TitPSWD_Text"), QStringLiteral("TitPSWD valore"));
        // The date is stored as a day count. 25569 is 1 January 1970. The restore test reads 29358
        // as 17 May 1980, 3789 days later (ten years with two leap days is 3652, plus 137 days
        // into 1980).
        QCOMPARE(folder.get("TitData_Date"), QStringLiteral("25569"));
        // The dialog itself stores "False" even when accepted.
        QCOMPARE(folder.get("Initialized"), QStringLiteral("False"));
    }

    void rinunciaWritesTypedValues()
    {
        Folder folder;
        {
            TDlgMain dialog;
            dialog.FS.restore();
            QTest::keyClicks(dialog.TitRagSog, QStringLiteral("Sig.ra Anna Riva"));
            dialog.HideFirst->setChecked(true);
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(folder.get("TitRagSog_Text"), QStringLiteral("Sig.ra Anna Riva"));
        QCOMPARE(folder.get("HideFirst_Checked"), QStringLiteral("True"));
        // No date was entered, so the key is stored empty, not left absent.
        QCOMPARE(folder.get("TitData_Date"), QString());

        // They reappear at the next start.
        TDlgMain next;
        next.FS.restore();
        QCOMPARE(next.TitRagSog->text(), QStringLiteral("Sig.ra Anna Riva"));
        QVERIFY(next.HideFirst->isChecked());
        // Only `TitRagSog` was restored with text. The other fields are empty, so "&Avanti" stays
        // off.
        QVERIFY(!next.OkBtn->isEnabled());
    }

    // A restore sets the contents, so a dialog with every value stored opens with "&Avanti" enabled; a
    // date that is no day count is skipped alone.
    void restore_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("day count") << QStringLiteral("29358") << QDate(1980, 5, 17) << true;
        // A value that is no number is skipped on its own: the text fields are still restored, and
        // only the date stays blank.
        QTest::addRow("not a number") << QStringLiteral("17/05/1980") << QDate() << false;
        QTest::addRow("empty") << QString() << QDate() << false;
    }
    void restore()
    {
        QFETCH(QString, date);
        QFETCH(QDate, expected);
        QFETCH(bool, enabled);
        Folder folder;
        core::SettingsFile settings = folder.settings();
        // Stored with blanks around the value. The restore trims them, giving "v".
        for (const QString& name : kFields)
            settings.writeString(QStringLiteral("MainData"), name + QStringLiteral("_Text"),
                                 QStringLiteral(" v "));
        settings.writeString(QStringLiteral("MainData"), QStringLiteral("TitData_Date"), date);
        TDlgMain dialog;
        dialog.FS.restore();
        QCOMPARE(dialog.TitData->date(), expected);
        QCOMPARE(dialog.TitRagSog->text(), QStringLiteral("v"));
        QCOMPARE(dialog.OkBtn->isEnabled(), enabled);
        // No `Initialized` key was written, yet `FS` reports "False".
        QCOMPARE(dialog.FS.value(QStringLiteral("Initialized")), QStringLiteral("False"));
    }

    // Not shown at all: what was restored goes back unchanged when the dialog is discarded.
    void discardedUnshownWritesBack()
    {
        Folder folder;
        core::SettingsFile settings = folder.settings();
        settings.writeString(QStringLiteral("MainData"), QStringLiteral("HideFirst_Checked"),
                             QStringLiteral("True"));
        settings.writeString(QStringLiteral("MainData"), QStringLiteral("TitUID_Text"),
                             QStringLiteral("arossi"));
        settings.writeString(QStringLiteral("MainData"), QStringLiteral("Initialized"),
                             QStringLiteral("True"));
        {
            TDlgMain dialog;
            dialog.FS.restore();
        }
        QCOMPARE(folder.get("TitUID_Text"), QStringLiteral("arossi"));
        QCOMPARE(folder.get("HideFirst_Checked"), QStringLiteral("True"));
        QCOMPARE(folder.get("Initialized"), QStringLiteral("True"));
        // `TitRagSog_Text` was never stored before, yet it now reads empty rather than
        // "<missing>". The write-back covers fields that were not restored too.
        QCOMPARE(folder.get("TitRagSog_Text"), QString());
    }
};

QTEST_MAIN(TestTDlgMain)
#include "TestTDlgMain.moc"
