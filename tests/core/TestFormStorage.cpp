/*
 * Tests the storage that copies a widget's named properties, and optionally its window placement,
 * into one section of a settings file and back. Each test builds a Form or Dialog on a fresh
 * temporary settings file, either writes the section's raw bytes first or saves, and then checks
 * the controls or reads the stored keys back through SettingsFile. A key such as "TitRagSog.Text"
 * is stored as "TitRagSog_Text". save() and restore() act when called. After setActive(true), the
 * storage also restores on the first show, saves on an accepted close or when a dialog ends, and
 * saves on destruction. Errors reach MessageBox, whose history each test starts empty.
 */
#include "core/Error.h"
#include "core/FormStorage.h"
#include "core/MessageBox.h"
#include "core/SettingsFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using core::FormStorage;
using core::SettingsFile;

namespace {

// The section every storage here uses. placementSection and the hand-written byte strings spell it
// out again as "[MainData]", so the two must change together.
const QString kSection = QStringLiteral("MainData");

// A window the way the program builds one: named controls, a value kept by the form itself behind an
// accessor, and the storage as the last data member so that its destructor runs while the controls exist.
class Form : public QWidget
{
public:
    // The storage gets its property names in the initializer list, before the body creates the
    // controls they name. The tests show the names are looked up only when saving or restoring.
    // "Initialized" is a value with no control behind it, starting as "False".
    explicit Form(const QString& settingsPath, bool placement = false)
        : storage(this, kSection, placement,
                  {"HideFirst.Checked", "TitRagSog.Text", "TitData.Date", "Count.Value", "NavBar.Width",
                   "Form.WindowTitle"},
                  {{"Initialized", "False"}})
    {
        // This object name lets "Form.WindowTitle" in the key list reach the window's own title.
        setObjectName("Form");
        setWindowTitle("Designed");
        auto* layout = new QVBoxLayout(this);
        hideFirst = new QCheckBox(this);
        hideFirst->setObjectName("HideFirst");
        titRagSog = new QLineEdit(this);
        titRagSog->setObjectName("TitRagSog");
        titData = new QDateEdit(this);
        titData->setObjectName("TitData");
        // The starting date that restoreConversions and unconvertibleValueIsSkippedAlone expect to
        // survive a value that cannot be read.
        titData->setDate(QDate(2000, 1, 1));
        count = new QSpinBox(this);
        count->setObjectName("Count");
        // The range admits the negative values the tables use, such as -7.
        count->setRange(-1000, 1000);
        count->setValue(5);
        for (QWidget* control : {static_cast<QWidget*>(hideFirst), static_cast<QWidget*>(titRagSog),
                                 static_cast<QWidget*>(titData), static_cast<QWidget*>(count)})
            layout->addWidget(control);

        // NavBar.Width is a plain int, not a property, so it goes through an accessor. The setter
        // returns false for text that is not an int: "wide" then leaves 150. "\" 220 \"" arrives
        // already unquoted and trimmed, because the accessor row expects 220.
        storage.setAccessor(
            "NavBar.Width", [this] { return QString::number(navBarWidth); },
            [this](const QString& text) {
                bool ok = false;
                const int width = text.toInt(&ok);
                if (ok)
                    navBarWidth = width;
                return ok;
            });
        // Set after the accessor, so the storage has every name and getter before it first touches
        // the file.
        storage.setSettingsPath(settingsPath);
    }

    // Lets savesWhenTheCloseIsAccepted refuse a close and check that nothing was written.
    bool refuseClose = false;
    QCheckBox* hideFirst;
    QLineEdit* titRagSog;
    QDateEdit* titData;
    QSpinBox* count;
    int navBarWidth = 150;
    FormStorage storage;

protected:
    // Ignoring the event makes close() return false, and the tests show the storage then saves
    // nothing.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// A dialog activated from its constructor, with placement off and a single property, used to check
// saving when the dialog ends.
class Dialog : public QDialog
{
public:
    explicit Dialog(const QString& settingsPath)
    {
        redQlf = new QLineEdit(this);
        redQlf->setObjectName("RedQLF");
        // The path is set before activation, so the first automatic save or restore already knows
        // its file.
        storage.setSettingsPath(settingsPath);
        storage.setActive(true);
    }

    QLineEdit* redQlf;
    // Declared after redQlf, so the storage is destroyed first; the line edit is a child widget
    // and is deleted later by the base destructor.
    FormStorage storage{this, kSection, false, {"RedQLF.Text"}};
};

// The screen density as the integer text stored in PixelsPerInch. A placement written at another
// density is ignored, as designedPlacementKept shows.
QString currentPpi(const QWidget& form)
{
    return QString::number(qRound(form.screen()->logicalDotsPerInchY()));
}

// The stored rectangle is left,top,right,bottom with right = left + width. A 400x300 frame at
// 100,120 gives "100,120,500,420".
QString normPos(const QRect& frame)
{
    return QString::asprintf("%d,%d,%d,%d", frame.left(), frame.top(), frame.left() + frame.width(),
                             frame.top() + frame.height());
}

// The form's controls as the settings keys name them, so a table can say which one it expects.
QVariant current(const Form& form, const QString& key)
{
    // Names use the stored form with an underscore. An unknown key gives an invalid QVariant,
    // which fails the comparison instead of passing by accident.
    if (key == "HideFirst_Checked")
        return form.hideFirst->isChecked();
    if (key == "TitRagSog_Text")
        return form.titRagSog->text();
    if (key == "TitData_Date")
        return form.titData->date();
    if (key == "Count_Value")
        return form.count->value();
    if (key == "NavBar_Width")
        return form.navBarWidth;
    // Initialized lives only inside the storage, so it is read through value().
    if (key == "Initialized")
        return form.storage.value("Initialized");
    return QVariant();
}

} // namespace

class TestFormStorage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The settings file for the current test, inside m_dir. init() remakes both, so no test sees
    // another's file.
    QString m_path;

    // Writes the bytes exactly as given, including the CRLF line ends, to prepare the file that a
    // restore will read.
    void writeSettings(const QByteArray& bytes)
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The whole section as ordered pairs, so comparing against a list checks key order as well as
    // values.
    SettingsFile::Pairs stored() const { return SettingsFile(m_path).readSection(kSection); }

    // "<missing>" tells an absent key from one stored empty.
    QString stored(const QString& key) const
    {
        return SettingsFile(m_path).readString(kSection, key, QStringLiteral("<missing>"));
    }

    // A section holding a placement written at this screen's density.
    QByteArray placementSection(const QWidget& form, const QString& normPosText, const QString& showCmd = "1")
    {
        // A placement with the current density, so only the rectangle and ShowCmd decide whether
        // it is applied. ShowCmd defaults to 1, normal.
        return QStringLiteral("[MainData]\r\nShowCmd=%1\r\nPixelsPerInch=%2\r\nNormPos=%3\r\n")
            .arg(showCmd, currentPpi(form), normPosText)
            .toLatin1();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath("tutelio.ini");
        // Every test that counts boxes expects only the ones it caused.
        core::MessageBox::clearHistory();
    }

    void cleanup() { m_dir.reset(); }

    // With placement on, the placement keys come first, then each property in list order, then the
    // stored values. The date is a day count (1970-01-01 is 25569), a bool is "True" or "False",
    // and an explicit save writes Visible as "0" even while the window is shown.
    void saveWritesEveryKeyInOrder()
    {
        Form form(m_path, true);
        form.hideFirst->setChecked(true);
        form.titRagSog->setText("Mario Rossi");
        form.titData->setDate(QDate(1970, 1, 1));
        form.count->setValue(-7);
        form.navBarWidth = 180;
        form.setWindowTitle("Titolo");
        form.move(100, 120);
        form.resize(320, 240);
        form.show();
        // Waits until the window system has given the window its frame, so frameGeometry() matches
        // what the save reads.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        form.storage.save();

        const SettingsFile::Pairs expected{{"FormVersion", "0"},
                                           {"Flags", "0"},
                                           {"ShowCmd", "1"},
                                           {"PixelsPerInch", currentPpi(form)},
                                           {"MinMaxPos", "-1,-1,-1,-1"},
                                           {"NormPos", normPos(form.frameGeometry())},
                                           {"Visible", "0"},
                                           {"HideFirst_Checked", "True"},
                                           {"TitRagSog_Text", "Mario Rossi"},
                                           {"TitData_Date", "25569"},
                                           {"Count_Value", "-7"},
                                           {"NavBar_Width", "180"},
                                           {"Form_WindowTitle", "Titolo"},
                                           {"Initialized", "False"}};
        QCOMPARE(stored(), expected);
    }

    // Without placement only FormVersion precedes the properties; ShowCmd, PixelsPerInch, NormPos
    // and the rest are not written at all.
    void placementOffWritesNoPlacementKeys()
    {
        Form form(m_path, false);
        form.storage.save();
        QStringList keys;
        for (const auto& [key, value] : stored())
            keys << key;
        QCOMPARE(keys, QStringList({"FormVersion", "HideFirst_Checked", "TitRagSog_Text", "TitData_Date",
                                    "Count_Value", "NavBar_Width", "Form_WindowTitle", "Initialized"}));
    }

    // Dates count days from 1899-12-30 as day 0, negative before it. 1900-03-01 is 2 days to
    // 1900-01-01, plus 31 for January and 28 for February, giving 61.
    void dateRoundTrip_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");

        QTest::addRow("1 January 1970") << QDate(1970, 1, 1) << "25569";
        QTest::addRow("day zero") << QDate(1899, 12, 30) << "0";
        QTest::addRow("the day before day zero") << QDate(1899, 12, 29) << "-1";
        QTest::addRow("1900 has no 29 February") << QDate(1900, 3, 1) << "61";
        QTest::addRow("a leap day") << QDate(2024, 2, 29) << "45351";
        QTest::addRow("far in the past") << QDate(1800, 1, 1) << "-36522";
        // 9999-12-31 is the upper end of a QDateEdit's default range.
        QTest::addRow("last day a date edit holds") << QDate(9999, 12, 31) << "2958465";
    }

    void dateRoundTrip()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        {
            // The form is not active, so leaving the scope saves nothing more; the file holds only
            // what the explicit save wrote.
            Form form(m_path);
            form.titData->setDate(date);
            form.storage.save();
        }
        QCOMPARE(stored("TitData_Date"), text);

        // A second form reads the file back, proving the day count alone is enough to rebuild the
        // date.
        Form fresh(m_path);
        fresh.storage.restore();
        QCOMPARE(fresh.titData->date(), date);
    }

    void roundTripOfEveryKind_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("checkedText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");

        // Non-ASCII letters, a comma and the euro sign check that the text survives encoding
        // unchanged.
        QTest::addRow("checked") << true << "True"
                                 << "Località, 5 €" << 42;
        QTest::addRow("unchecked, empty text, negative") << false << "False"
                                                         << "" << -7;
    }

    void roundTripOfEveryKind()
    {
        QFETCH(bool, checked);
        QFETCH(QString, checkedText);
        QFETCH(QString, text);
        QFETCH(int, number);
        {
            Form form(m_path);
            form.hideFirst->setChecked(checked);
            form.titRagSog->setText(text);
            form.count->setValue(number);
            // Goes through the accessor both ways: 42 is stored as 342 and -7 as 293.
            form.navBarWidth = number + 300;
            form.storage.setValue("Initialized", "True");
            form.storage.save();
        }
        QCOMPARE(stored("HideFirst_Checked"), checkedText);
        QCOMPARE(stored("Count_Value"), QString::number(number));

        Form fresh(m_path);
        // The fresh form starts from the opposite values, so equality after restore can only come
        // from the file.
        fresh.hideFirst->setChecked(!checked);
        fresh.titRagSog->setText("prima");
        fresh.storage.restore();
        QCOMPARE(fresh.hideFirst->isChecked(), checked);
        QCOMPARE(fresh.titRagSog->text(), text);
        QCOMPARE(fresh.count->value(), number);
        QCOMPARE(fresh.navBarWidth, number + 300);
        QCOMPARE(fresh.storage.value("Initialized"), QString("True"));
    }

    // Starting values: HideFirst checked, TitRagSog "prima", TitData 2000-01-01, Count 5, NavBar 150.
    void restoreConversions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");

        // Rows that expect startDate show text that is refused, leaving the control as it was.
        // Blanks are trimmed and the fractional part is dropped toward zero, so -1.5 gives day -1,
        // 1899-12-29. A date written as a date, a decimal comma, a group separator and an
        // out-of-range number are all refused.
        const QVariant startDate = QDate(2000, 1, 1);
        QTest::addRow("date with blanks") << "TitData_Date"
                                          << "  25569 " << QVariant(QDate(1970, 1, 1));
        QTest::addRow("date with a time of day") << "TitData_Date"
                                                 << "25569.75" << QVariant(QDate(1970, 1, 1));
        QTest::addRow("negative date with a time") << "TitData_Date"
                                                   << "-1.5" << QVariant(QDate(1899, 12, 29));
        QTest::addRow("date written as a date") << "TitData_Date"
                                                << "01/01/1970" << startDate;
        QTest::addRow("decimal comma") << "TitData_Date"
                                       << "25569,5" << startDate;
        QTest::addRow("group separator") << "TitData_Date"
                                         << "25,569" << startDate;
        QTest::addRow("beyond any calendar") << "TitData_Date"
                                             << "1e300" << startDate;
        // HideFirst starts checked. Only "false" in any case unchecks it; "0" and "no" leave it
        // checked.
        QTest::addRow("bool in lower case") << "HideFirst_Checked"
                                            << "false" << QVariant(false);
        QTest::addRow("bool in upper case") << "HideFirst_Checked"
                                            << "FALSE" << QVariant(false);
        QTest::addRow("bool as a digit") << "HideFirst_Checked"
                                         << "0" << QVariant(true);
        QTest::addRow("bool as a word") << "HideFirst_Checked"
                                        << "no" << QVariant(true);
        // An int must be plain digits with an optional minus. "4.0", "4x" and "" keep the starting
        // 5.
        QTest::addRow("negative int") << "Count_Value"
                                      << "-7" << QVariant(-7);
        QTest::addRow("int with decimals") << "Count_Value"
                                           << "4.0" << QVariant(5);
        QTest::addRow("int with letters") << "Count_Value"
                                          << "4x" << QVariant(5);
        QTest::addRow("empty int") << "Count_Value"
                                   << "" << QVariant(5);
        QTest::addRow("text trimmed") << "TitRagSog_Text"
                                      << "  Mario Rossi  " << QVariant("Mario Rossi");
        // Surrounding quotes are removed and the inside trimmed, also for accessor and stored
        // values.
        QTest::addRow("quoted text trimmed") << "TitRagSog_Text"
                                             << "\" Mario \"" << QVariant("Mario");
        QTest::addRow("accessor value trimmed") << "NavBar_Width"
                                                << "\" 220 \"" << QVariant(220);
        QTest::addRow("accessor refuses") << "NavBar_Width"
                                          << "wide" << QVariant(150);
        QTest::addRow("stored value trimmed") << "Initialized"
                                              << "\" True \"" << QVariant("True");
    }

    void restoreConversions()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        writeSettings("[MainData]\r\n" + (key + "=" + text).toLatin1() + "\r\n");
        Form form(m_path);
        // The starting values listed above the table, set before the restore that may change them.
        form.hideFirst->setChecked(true);
        form.titRagSog->setText("prima");
        form.storage.restore();
        QCOMPARE(current(form, key), expected);
    }

    // The unreadable date is skipped; every key after it in the section is still restored.
    void unconvertibleValueIsSkippedAlone()
    {
        writeSettings("[MainData]\r\nHideFirst_Checked=True\r\nTitRagSog_Text=Anna Bianchi\r\n"
                      "TitData_Date=abc\r\nCount_Value=3\r\nNavBar_Width=200\r\nForm_WindowTitle=Salvato\r\n"
                      "Initialized=True\r\n");
        Form form(m_path);
        form.storage.restore();
        QCOMPARE(form.titData->date(), QDate(2000, 1, 1));
        QCOMPARE(form.hideFirst->isChecked(), true);
        QCOMPARE(form.titRagSog->text(), QString("Anna Bianchi"));
        QCOMPARE(form.count->value(), 3);
        QCOMPARE(form.navBarWidth, 200);
        QCOMPARE(form.windowTitle(), QString("Salvato"));
        QCOMPARE(form.storage.value("Initialized"), QString("True"));
    }

    // The first run: nothing stored, every control keeps its content and Initialized is written back as
    // the "False" it started with.
    void missingKeysKeepCurrentContent()
    {
        writeSettings("[MainData]\r\nTitRagSog_Text=Anna\r\n");
        Form form(m_path);
        form.hideFirst->setChecked(true);
        form.storage.restore();
        QCOMPARE(form.titRagSog->text(), QString("Anna"));
        QCOMPARE(form.hideFirst->isChecked(), true);
        QCOMPARE(form.titData->date(), QDate(2000, 1, 1));
        QCOMPARE(form.count->value(), 5);
        // Initialized is absent from the file, so it keeps its default "False", and save writes
        // that default back.
        QCOMPARE(form.storage.value("Initialized"), QString("False"));

        form.storage.save();
        QCOMPARE(stored("Initialized"), QString("False"));
    }

    // A FormVersion below 0 makes restore skip the whole section: properties, stored values and
    // placement. A missing or unparsable version counts as 0.
    void formVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("restores");

        QTest::addRow("0") << "0" << true;
        QTest::addRow("newer") << "1" << true;
        QTest::addRow("missing") << "<none>" << true;
        QTest::addRow("unparsable counts as 0") << "abc" << true;
        QTest::addRow("-1") << "-1" << false;
        QTest::addRow("far below") << "-20" << false;
    }

    void formVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, restores);
        Form form(m_path, true);
        // A position the placement would change, so skipping it is visible as 30,40 staying put.
        form.move(30, 40);
        QByteArray section = placementSection(form, "200,210,500,410");
        if (version != "<none>")
            section += "FormVersion=" + version.toLatin1() + "\r\n";
        writeSettings(section + "TitRagSog_Text=Anna\r\nInitialized=True\r\n");

        form.storage.restore();
        QCOMPARE(form.titRagSog->text(), restores ? QString("Anna") : QString());
        QCOMPARE(form.storage.value("Initialized"), restores ? QString("True") : QString("False"));
        // NormPos 200,210,500,410 places the window at 200,210.
        QCOMPARE(form.pos(), restores ? QPoint(200, 210) : QPoint(30, 40));
    }

    // Activation applies the placement on show. Saving then writes the same text back, so repeated
    // starts do not drift.
    void placementRestoredOnShowAndSavedUnchanged()
    {
        Form form(m_path, true);
        writeSettings(placementSection(form, "100,120,500,420"));
        form.storage.setActive(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.frameGeometry(), QRect(100, 120, 400, 300));

        form.storage.save();
        QCOMPARE(stored("NormPos"), QString("100,120,500,420"));
    }

    // Before the window exists its frame has no size; a rectangle applied then must not grow by the frame
    // once the window system adds it, or every start makes the window larger.
    void placementRestoredBeforeTheWindowExists()
    {
        Form form(m_path, true);
        writeSettings(placementSection(form, "100,120,500,420"));
        form.storage.restore();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.frameGeometry(), QRect(100, 120, 400, 300));

        form.storage.save();
        QCOMPARE(stored("NormPos"), QString("100,120,500,420"));
    }

    // ShowCmd 2, 6 and 7 minimise, 3 maximises, and anything else, including a missing key, shows
    // normally. The value is written back as 1, 2 or 3.
    void showCmd_data()
    {
        QTest::addColumn<QString>("showCmd");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("written");

        QTest::addRow("1 normal") << "1" << int(Qt::WindowNoState) << "1";
        QTest::addRow("5 shown") << "5" << int(Qt::WindowNoState) << "1";
        QTest::addRow("9 restored") << "9" << int(Qt::WindowNoState) << "1";
        QTest::addRow("2 minimised") << "2" << int(Qt::WindowMinimized) << "2";
        QTest::addRow("6 minimised") << "6" << int(Qt::WindowMinimized) << "2";
        QTest::addRow("7 minimised") << "7" << int(Qt::WindowMinimized) << "2";
        QTest::addRow("3 maximised") << "3" << int(Qt::WindowMaximized) << "3";
        QTest::addRow("missing") << "" << int(Qt::WindowNoState) << "1";
    }

    void showCmd()
    {
        QFETCH(QString, showCmd);
        QFETCH(int, state);
        QFETCH(QString, written);
        Form form(m_path, true);
        QByteArray section = placementSection(form, "100,120,500,420", showCmd);
        // Removes the line entirely, so the row tests a missing key rather than an empty value.
        if (showCmd.isEmpty())
            section.replace("ShowCmd=\r\n", "");
        writeSettings(section);
        form.storage.setActive(true);
        form.show();
        // The state change is applied by the window system, so the comparison is retried until it
        // settles or times out.
        QTRY_COMPARE(int(form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)), state);

        // A minimised or maximised window still keeps its normal rectangle.
        form.storage.save();
        QCOMPARE(stored("ShowCmd"), written);
        QCOMPARE(stored("NormPos"), QString("100,120,500,420"));
    }

    // "<here>" becomes a header carrying the current density, so those rows fail only on the
    // rectangle. In 500,120,100,420 the right edge is left of the left edge.
    void designedPlacementKept_data()
    {
        QTest::addColumn<QByteArray>("section");

        QTest::addRow("other density")
            << QByteArray("[MainData]\r\nPixelsPerInch=1000\r\nNormPos=100,120,500,420\r\n");
        QTest::addRow("no density") << QByteArray("[MainData]\r\nNormPos=100,120,500,420\r\n");
        QTest::addRow("off every screen") << QByteArray("<here>NormPos=-9000,-9000,-8600,-8700\r\n");
        QTest::addRow("garbled rectangle") << QByteArray("<here>NormPos=100,120,500\r\n");
        QTest::addRow("empty rectangle") << QByteArray("<here>NormPos=500,120,100,420\r\n");
    }

    void designedPlacementKept()
    {
        QFETCH(QByteArray, section);
        // The position and size set below are what each row expects to survive the restore.
        Form form(m_path, true);
        section.replace("<here>", "[MainData]\r\nPixelsPerInch=" + currentPpi(form).toLatin1() + "\r\n");
        writeSettings(section);
        form.move(30, 40);
        form.resize(250, 150);
        form.storage.setActive(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pos(), QPoint(30, 40));
        QCOMPARE(form.size(), QSize(250, 150));
    }

    void fixedSizeWindowKeepsItsSize_data()
    {
        QTest::addColumn<bool>("byHint");
        QTest::addRow("minimum equals maximum") << false;
        QTest::addRow("fixed-size flag") << true;
    }

    // In both rows the position comes from NormPos, but the fixed 260x180 size wins over the
    // 500x400 rectangle.
    void fixedSizeWindowKeepsItsSize()
    {
        QFETCH(bool, byHint);
        Form form(m_path, true);
        if (byHint) {
            form.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
            form.resize(260, 180);
        } else {
            form.setFixedSize(260, 180);
        }
        writeSettings(placementSection(form, "100,120,600,520"));
        form.storage.setActive(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pos(), QPoint(100, 120));
        QCOMPARE(form.size(), QSize(260, 180));
    }

    // A show before activation restores nothing. The first show after activation restores, later
    // shows do not overwrite typed text, and deactivating then reactivating arms the restore
    // again.
    void restoresOnFirstShowAfterActivation()
    {
        writeSettings("[MainData]\r\nTitRagSog_Text=Salvato\r\n");
        Form form(m_path);
        form.show();
        QCOMPARE(form.titRagSog->text(), QString());
        form.hide();

        form.storage.setActive(true);
        form.show();
        QCOMPARE(form.titRagSog->text(), QString("Salvato"));

        form.titRagSog->setText("Digitato");
        form.hide();
        form.show();
        QCOMPARE(form.titRagSog->text(), QString("Digitato"));

        form.hide();
        form.storage.setActive(false);
        form.storage.setActive(true);
        form.show();
        QCOMPARE(form.titRagSog->text(), QString("Salvato"));
    }

    // A refused close writes no file at all; the accepted close saves the typed text.
    void savesWhenTheCloseIsAccepted()
    {
        Form form(m_path);
        form.storage.setActive(true);
        form.show();
        form.titRagSog->setText("Anna");

        form.refuseClose = true;
        QVERIFY(!form.close());
        QVERIFY(!QFile::exists(m_path));

        form.refuseClose = false;
        QVERIFY(form.close());
        QCOMPARE(stored("TitRagSog_Text"), QString("Anna"));
    }

    // Without activation neither the explicit restore, the show, the close nor the destruction
    // changes a single byte of the file.
    void inactiveStorageDoesNothingByItself()
    {
        writeSettings("[MainData]\r\nTitRagSog_Text=Salvato\r\n");
        const QByteArray before = [this] {
            QFile file(m_path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        {
            Form form(m_path);
            form.storage.restore();
            form.show();
            form.titRagSog->setText("Digitato");
            QVERIFY(form.close());
        }
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // 0 accepts, 1 rejects, 2 closes through the close box; each must save.
    void dialogSavesWhenItEnds_data()
    {
        QTest::addColumn<int>("how");
        QTest::addRow("accept") << 0;
        QTest::addRow("reject") << 1;
        QTest::addRow("close box") << 2;
    }

    void dialogSavesWhenItEnds()
    {
        QFETCH(int, how);
        Dialog dialog(m_path);
        dialog.show();
        dialog.redQlf->setText("Consulente");
        if (how == 0)
            dialog.accept();
        else if (how == 1)
            dialog.reject();
        else
            QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stored("RedQLF_Text"), QString("Consulente"));
    }

    // A shown form saves on destruction with Visible 1 and the latest text. After a close has
    // saved (Visible 0, "Chiusura"), destruction writes nothing more. A form never shown writes
    // nothing at all.
    void destroyTimeSave_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("text");

        QTest::addRow("restored, not saved since") << true << false << "1"
                                                   << "Ultimo";
        QTest::addRow("saved by the close") << true << true << "0"
                                            << "Chiusura";
        QTest::addRow("never restored") << false << false << "<missing>"
                                        << "<missing>";
    }

    void destroyTimeSave()
    {
        QFETCH(bool, restore);
        QFETCH(bool, closeFirst);
        QFETCH(QString, visible);
        QFETCH(QString, text);
        // On the heap so the test picks the moment of destruction and reads the file right after.
        auto* form = new Form(m_path, true);
        form->storage.setActive(true);
        if (restore)
            form->show();
        form->titRagSog->setText("Chiusura");
        if (closeFirst)
            QVERIFY(form->close());
        form->titRagSog->setText("Ultimo");
        delete form;
        QCOMPARE(stored("Visible"), visible);
        QCOMPARE(stored("TitRagSog_Text"), text);
    }

    void formDestroyingSavesOnce()
    {
        auto form = std::make_unique<Form>(m_path, true);
        form->storage.setActive(true);
        form->show();
        form->titRagSog->setText("Prima");
        form->storage.formDestroying();
        QCOMPARE(stored("Visible"), QString("1"));
        QCOMPARE(stored("TitRagSog_Text"), QString("Prima"));

        // The destructor must not save again.
        QVERIFY(QFile::remove(m_path));
        form->titRagSog->setText("Dopo");
        form.reset();
        QVERIFY(!QFile::exists(m_path));
    }

    void automaticSaveFailureIsReported_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::addRow("on close") << true;
        QTest::addRow("on destruction") << false;
    }

    // The settings path lies below a regular file, so the automatic save fails. The failure must
    // reach exactly one box, not escape the close or the destructor. The wording names the missing
    // folder and ends with a full stop.
    void automaticSaveFailureIsReported()
    {
        QFETCH(bool, byClose);
        // A settings file below a regular file cannot be written, whoever runs the test.
        {
            QFile blocker(m_dir->filePath("plain"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QString path = m_dir->filePath("plain/tutelio.ini");
        auto form = std::make_unique<Form>(path, true);
        form->storage.setActive(true);
        form->show();
        if (byClose) {
            QVERIFY(form->close());
            QVERIFY(!form->isVisible());
        }
        // Destroys the form; in the close row the close already tried and reported the save.
        form.reset();

        const auto& shown = core::MessageBox::history();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, core::MessageBox::Critical);
        QCOMPARE(shown.first().text, "Impossibile scrivere il file delle impostazioni \"" +
                                         QDir::toNativeSeparators(path) + "\": la cartella \"" +
                                         QDir::toNativeSeparators(m_dir->filePath("plain")) +
                                         "\" non esiste.");
    }

    // A second storage on the same form names a missing object and a missing property. An explicit
    // save throws core::Error and leaves no file behind. The automatic restore on show reports the
    // problem in one box naming "Missing.Text" instead of throwing.
    void misnamedPropertyIsReported()
    {
        Form form(m_path);
        FormStorage storage(&form, kSection, false, {"TitRagSog.Text", "Missing.Text", "Count.Nothing"});
        storage.setSettingsPath(m_path);
        QVERIFY_THROWS_EXCEPTION(core::Error, storage.save());
        QVERIFY(!QFile::exists(m_path));

        storage.setActive(true);
        form.show();
        QCOMPARE(core::MessageBox::history().size(), 1);
        QVERIFY(core::MessageBox::history().first().text.contains("Missing.Text"));
    }
};

QTEST_MAIN(TestFormStorage)
#include "TestFormStorage.moc"
