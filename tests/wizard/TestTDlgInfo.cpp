/*
 * Checks the product information dialog against the version constants, its fixed geometry and the
 * system facts it lists. Most slots create a ProgramFixture first, so the folder lines in the memo
 * point at the fixture's directory, then build a TDlgInfo and inspect its children by object name.
 * In the data-driven slots, folder values are marked with a placeholder in the rows and replaced
 * once the fixture exists. commandOpensIt goes through the main window's Info action and reads the
 * modal dialog from a zero-delay timer that fires inside its loop.
 */
#include "WizardProgram.h"
#include "core/ProgramFolder.h"
#include "core/Version.h"
#include "support/ProgramFixture.h"
#include "support/UrlCatcher.h"
#include "wizard/TDlgInfo.h"
#include "wizard/TWinMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

namespace {

QStringList memoLines(const TDlgInfo& dialog)
{
    // Splitting the memo text on newlines gives one list entry per line, in the order the dialog
    // wrote them.
    return dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
}

// The program folder as the test points it, with exactly one trailing "/".
QString folderOf(const ProgramFixture& fixture)
{
    // Native separators become / so the expected value compares with the memo on any platform.
    return QDir::fromNativeSeparators(fixture.dir.path()) + QLatin1Char('/');
}

} // namespace

class TestTDlgInfo : public QObject
{
    Q_OBJECT
private slots:
    void versionData()
    {
        // The product version is the file version's first three numbers followed by 0.
        const QStringList file = QString::fromUtf8(core::version::fileVersion).split(QLatin1Char('.'));
        // Exactly four parts are required before mid(0, 3) is taken.
        QCOMPARE(file.size(), 4);
        QCOMPARE(QString::fromUtf8(core::version::productVersion),
                 QStringList(file.mid(0, 3) + QStringList{QStringLiteral("0")}).join(QLatin1Char('.')));
        QCOMPARE(QString::fromUtf8(core::version::fileVersion), QStringLiteral("1.2.2.607"));
        QCOMPARE(QString::fromUtf8(core::version::companyName), QStringLiteral("Norvallo"));
        QCOMPARE(QString::fromUtf8(core::version::fileDescription), QStringLiteral("Tutelio"));
        QVERIFY(!QString::fromUtf8(core::version::legalCopyright).isEmpty());
        QVERIFY(!QString::fromUtf8(core::version::legalTrademarks).isEmpty());
    }

    void frame()
    {
        ProgramFixture fixture;
        TDlgInfo dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Informazioni sul prodotto"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dialog.size(), QSize(477, 314));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.font().pixelSize(), 11);
        QCOMPARE(dialog.font().family(), QStringLiteral("Tahoma"));

        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->size(), QSize(453, 81));
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->width(), 145);
        // OK is centred horizontally, its centre x at half the dialog width, and its bottom lies
        // inside the dialog.
        QCOMPARE(ok->geometry().center().x(), dialog.width() / 2);
        QVERIFY(ok->isDefault());
        QVERIFY(ok->geometry().bottom() < dialog.height());

        auto* first = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(first->font().bold());
        // Nothing clipped: the bold line fits its label, and the labels and the box do not overlap.
        QVERIFY(first->fontMetrics().horizontalAdvance(first->text()) <= first->width());
        auto* notice = dialog.findChild<QLabel*>(QStringLiteral("Label2"));
        // heightForWidth gives the height the wrapped notice needs at its current width, and that
        // must fit the label.
        QVERIFY(notice->heightForWidth(notice->width()) <= notice->height());
        // From top to bottom the order is Label1, memo, Label2, OK, each strictly below the one
        // before.
        QVERIFY(first->geometry().bottom() < memo->geometry().top());
        QVERIFY(memo->geometry().bottom() < notice->geometry().top());
        QVERIFY(notice->geometry().bottom() < ok->geometry().top());
    }

    void firstLine()
    {
        ProgramFixture fixture;
        TDlgInfo dialog;
        // Two blanks after the maker, one on each side of "versione".
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QString::fromUtf8(core::version::companyName) + QStringLiteral("  ") +
                     QString::fromUtf8(core::version::fileDescription) + QStringLiteral(" versione ") +
                     QString::fromUtf8(core::version::fileVersion));
        const QString notice = dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text();
        QVERIFY(notice.contains(QString::fromUtf8(core::version::legalCopyright)));
        QVERIFY(notice.contains(QString::fromUtf8(core::version::legalTrademarks)));
    }

    void lines_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addRow("system") << 0 << "Sistema operativo in uso: " << QSysInfo::prettyProductName();
        QTest::addRow("computer") << 1 << "Nome del computer: " << QSysInfo::machineHostName();
        // Every path line ends in /, so one is appended to the temporary path.
        QTest::addRow("temporary") << 2 << "Percorso dei file temporanei: " << QDir::tempPath() + "/";
        // The two folder values depend on the fixture's folder; marked here, filled in below.
        QTest::addRow("program folder") << 3 << "Percorso del sistema: "
                                        << "<program>";
        // The database folder is the program folder plus db/.
        QTest::addRow("database folder") << 4 << "Percorso dei file di sistema: "
                                         << "<program>db/";
    }

    void lines()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        ProgramFixture fixture;
        // The placeholder is replaced only now, once the fixture's directory exists.
        value.replace(QStringLiteral("<program>"), folderOf(fixture));
        TDlgInfo dialog;
        const QStringList lines = memoLines(dialog);
        // Every row also checks that the memo holds exactly five lines.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(index), caption + value);
        // The three path lines, indexes 2 to 4, must end in /.
        if (index >= 2)
            QVERIFY(lines.at(index).endsWith(QLatin1Char('/')));
    }

    void eachOpeningShowsFiveLines()
    {
        ProgramFixture fixture;
        // A second dialog opened after the first still shows five lines, not the first one's lines
        // plus its own.
        for (int opening = 0; opening < 2; ++opening) {
            TDlgInfo dialog;
            QCOMPARE(memoLines(dialog).size(), 5);
        }
    }

    void banner()
    {
        ProgramFixture fixture;
        TDlgInfo dialog;
        auto* image = dialog.findChild<QLabel*>(QStringLiteral("cxImage1"));
        QCOMPARE(image->geometry(), QRect(0, 0, 477, 85));
        QCOMPARE(image->cursor().shape(), Qt::PointingHandCursor);
        const QImage picture = image->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(477, 85));
        // Not blank: a gradient, a mark and a name give many colours, and the name is drawn in white.
        QSet<QRgb> colours;
        // Every second pixel in both directions is sampled, about a quarter of the 477 by 85
        // image.
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                colours.insert(picture.pixel(x, y));
        QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
        QVERIFY(colours.contains(qRgb(255, 255, 255)));
    }

    void bannerClickOpensHomePage()
    {
        ProgramFixture fixture;
        UrlCatcher catcher;
        // Both schemes go to the catcher's open slot, so the click is recorded instead of opening
        // a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        {
            TDlgInfo dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTest::mouseClick(dialog.findChild<QLabel*>(QStringLiteral("cxImage1")), Qt::LeftButton);
        }
        // The handlers are removed once the dialog is gone, so later code gets the default
        // handling back.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Exactly one URL was opened, and it is the main window's home page.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(TWinMain::homePage())});
    }

    void closes_data()
    {
        QTest::addColumn<int>("how");
        QTest::addRow("Enter") << int(Qt::Key_Enter);
        QTest::addRow("Return") << int(Qt::Key_Return);
        // The value 0 stands for a mouse click on OK, while the other rows carry a key code.
        QTest::addRow("click on OK") << 0;
    }

    void closes()
    {
        QFETCH(int, how);
        ProgramFixture fixture;
        TDlgInfo dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Keys go to the focused widget if there is one, otherwise to the dialog itself.
        if (how == 0)
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                            Qt::Key(how));
        // QTRY_VERIFY keeps polling, since the dialog may hide only after the event is processed.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void commandOpensIt()
    {
        Program p;
        QVERIFY(p.action("Info")->isEnabled());
        QString caption;
        QWidget* owner = nullptr;
        int lines = 0;
        // Queued before trigger, the zero-delay timer fires once the modal loop starts, because
        // trigger blocks until the dialog closes.
        QTimer::singleShot(0, this, [&] {
            // Runs inside the modal loop: the dialog is the active modal window.
            auto* dialog = qobject_cast<TDlgInfo*>(QApplication::activeModalWidget());
            // If no TDlgInfo is the active modal window, nothing is recorded and the comparisons
            // below fail.
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            owner = dialog->parentWidget();
            lines = memoLines(*dialog).size();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        p.action("Info")->trigger();
        QCOMPARE(caption, QStringLiteral("Informazioni sul prodotto"));
        // The dialog's parent must be the main window.
        QCOMPARE(owner, &p.w());
        QCOMPARE(lines, 5);
        // Freed when it closes.
        QVERIFY(p.w().findChildren<TDlgInfo*>().isEmpty());
        // No message box appeared during the round trip.
        QVERIFY(core::MessageBox::history().isEmpty());
    }
};

QTEST_MAIN(TestTDlgInfo)
#include "TestTDlgInfo.moc"
