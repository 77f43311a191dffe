#include "app/Application.h"
#include "app/OptionalDateEdit.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <functional>

using core::MessageBox;

namespace {

// Also those of parts not shown yet, such as the print dialog's options.
QStringList buttonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->text().isEmpty())
            texts << b->text();
    }
    return texts;
}

// Runs `inspect` on the message box that the next MessageBox::show() opens, then closes the box with the
// button whose text is `click`. Without a box in time the inspection never runs: `seen` stays false.
struct NextBox
{
    NextBox(std::function<void(QMessageBox&)> inspect, QString click)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, inspect, click] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer.stop();
            seen = true;
            inspect(*box);
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == click)
                    b->click();
            }
            // A click that found no button must not leave the test hanging in exec().
            if (box->isVisible())
                box->reject();
        });
        timer.start();
    }
    QTimer timer;
    bool seen = false;
};

} // namespace

// The program's application object under LANG=C: what the user meets is Italian all the same.
class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void localeIsItalian()
    {
        if (QLocale::system().language() == QLocale::Italian)
            QSKIP("the system's own locale is Italian: this run cannot tell the program's setting from it");
        QCOMPARE(QLocale().language(), QLocale::Italian);
        QCOMPARE(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("dddd d MMMM yyyy")),
                 QStringLiteral("lunedì 14 dicembre 2026"));
        // The drop-down calendar of a date edit names days and months in Italian.
        OptionalDateEdit edit;
        edit.setDate(QDate(2026, 12, 14));
        QCalendarWidget* calendar = edit.calendar();
        QCOMPARE(calendar->locale().language(), QLocale::Italian);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        const QAbstractItemModel* days = calendar->findChild<QTableView*>()->model();
        QStringList header;
        for (int column = 0; column < days->columnCount(); ++column)
            header << days->index(0, column).data().toString();
        QVERIFY2(header.contains(QStringLiteral("lun")) && header.contains(QStringLiteral("dom")),
                 qPrintable(header.join(QLatin1Char(' '))));
    }

    // Qt's own texts come from Debian's Italian translations.
    void qtTextsAreItalian_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("buttons of a question") << "buttons" << QStringList{"&Sì", "&No", "Annulla"};
        QTest::addRow("file dialog") << "file" << QStringList{"&Salva", "Annulla"};
        // Pages and two-sided printing are missing from Debian's catalogue: the program supplies them.
        QTest::addRow("print dialog")
            << "print"
            << QStringList{"Stam&pa", "Annulla", "Pagine", "Disattivata", "Rilegatura sul lato lungo"};
    }

    void qtTextsAreItalian()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, expected);
        std::unique_ptr<QWidget> shown;
        QPrinter printer;
        if (dialog == QLatin1String("buttons")) {
            shown = std::make_unique<QDialogButtonBox>(QDialogButtonBox::Yes | QDialogButtonBox::No |
                                                       QDialogButtonBox::Cancel);
        } else if (dialog == QLatin1String("file")) {
            auto* files = new QFileDialog;
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->setAcceptMode(QFileDialog::AcceptSave);
            shown.reset(files);
        } else {
            shown = std::make_unique<QPrintDialog>(&printer);
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QStringList texts = buttonTexts(shown.get());
        for (const QString& text : expected)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(QStringLiteral(" | "))));
        QVERIFY2(!texts.contains(QStringLiteral("Cancel")), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    // The program's question box: Italian buttons, and a text written with short lines laid out as
    // paragraphs that fill the box's width instead of the lines the text was written with.
    void messageBox()
    {
        MessageBox::clearHistory();
        const QString text = QStringLiteral(
            "La modifca del modello di DPS può portare a conseguenze indesiderate e al non funzionamento\r\n"
            "generale del programma.\r\n\r\nPrestare molta attenzione a non modificare il contenuto degli "
            "allegati e limitarsi solo a ciò che è visibile.\r\nEsistono dei dati che non sono visibili, e "
            "nel "
            "caso vengano eliminati, molto probabilmente il risultato \r\nsarà quellodi una non funzionalità "
            "di stampa del DPS.");
        QStringList buttons;
        QStringList problems;
        int paragraphs = 0;
        NextBox next(
            [&](QMessageBox& box) {
                buttons = buttonTexts(&box);
                const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                QTextDocument document;
                document.setDefaultFont(label->font());
                document.setDocumentMargin(0);
                // As the label reads its text.
                if (label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                    document.setHtml(label->text());
                else
                    document.setPlainText(label->text());
                const int width = label->contentsRect().width();
                document.setTextWidth(width);
                if (width < 300 || width > 600)
                    problems << QStringLiteral("the text is %1 pixels wide").arg(width);
                for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                    const QString paragraph = block.text();
                    if (paragraph.isEmpty())
                        continue;
                    ++paragraphs;
                    if (!QStringLiteral(".!?:").contains(paragraph.back()))
                        problems << QStringLiteral("a paragraph stops inside a sentence: %1").arg(paragraph);
                    // Every line but a paragraph's last runs most of the way across.
                    const QTextLayout* layout = block.layout();
                    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                        if (layout->lineAt(i).naturalTextWidth() < 0.7 * width)
                            problems << QStringLiteral("a short line: %1")
                                            .arg(paragraph.mid(layout->lineAt(i).textStart(),
                                                               layout->lineAt(i).textLength()));
                    }
                }
            },
            QStringLiteral("&No"));
        const MessageBox::Button answer =
            MessageBox::show(MessageBox::Question, MessageBox::applicationTitle(), text,
                             MessageBox::Yes | MessageBox::No | MessageBox::Cancel, MessageBox::Yes);
        QVERIFY(next.seen);
        QCOMPARE(answer, MessageBox::No);
        QVERIFY2(buttons.contains(QStringLiteral("&Sì")) && buttons.contains(QStringLiteral("Annulla")),
                 qPrintable(buttons.join(QStringLiteral(" | "))));
        QCOMPARE(paragraphs, 3);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The program's file dialog lists sizes, dates and types in Italian although Qt's file model
    // formats them with the system's locale, here C.
    void fileDialogList()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cartella")));
        QFile file(dir.filePath(QStringLiteral("lettera.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(2048, 'x')), qint64(2048));
        file.close();
        const QDateTime modified = QFileInfo(file).lastModified();

        QMap<QString, QStringList> rows;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            const QAbstractItemModel* model = list->model();
            const QModelIndex folder = list->rootIndex();
            // The folder is read in the background: wait until both entries are there.
            if (model->rowCount(folder) < 2)
                return;
            timer.stop();
            for (int row = 0; row < model->rowCount(folder); ++row) {
                QStringList cells;
                for (int column = 1; column < 4; ++column)
                    cells << model->index(row, column, folder).data().toString();
                rows.insert(model->index(row, 0, folder).data().toString(), cells);
            }
            dialog->reject();
        });
        timer.start();
        const std::optional<core::FileDialog::Choice> choice = core::FileDialog::getSaveFileName(
            QStringLiteral("Salva"), dir.filePath(QStringLiteral("DPS.rtf")),
            {QStringLiteral("Documento RTF (*.rtf)")}, QStringLiteral("Documento RTF (*.rtf)"));
        QVERIFY(!choice);
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        const QStringList letter = rows.value(QStringLiteral("lettera.rtf"));
        QCOMPARE(letter.value(0), italian.formattedDataSize(2048));
        QCOMPARE(letter.value(2), italian.toString(modified, QLocale::ShortFormat));
        QCOMPARE(rows.value(QStringLiteral("cartella")).value(1), QStringLiteral("Cartella"));
    }

    // The layouts are designed on Tahoma: the program offers the free one of fonts-wine where the system
    // has none, with the line height of Windows and a bold that stands out (the pages' required labels).
    void tahoma()
    {
        QFont regular(QStringLiteral("Tahoma"));
        regular.setPixelSize(11);
        QVERIFY2(QFontInfo(regular).family() == QLatin1String("Tahoma"),
                 qPrintable(QStringLiteral("Tahoma resolves to %1: is fonts-wine installed (setup.sh)?")
                                .arg(QFontInfo(regular).family())));
        // Windows: ascent 2049 and descent 423 per 2048 units, 13 pixels at 11.
        QVERIFY2(QFontMetrics(regular).lineSpacing() >= 13,
                 qPrintable(QString::number(QFontMetrics(regular).lineSpacing())));
        QFont bold = regular;
        bold.setBold(true);
        const auto ink = [](const QFont& font) {
            QImage image(200, 20, QImage::Format_Grayscale8);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.drawText(2, 15, QStringLiteral("Cognome e Nome"));
            painter.end();
            qint64 dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += 255 - qGray(image.pixel(x, y));
            return dark;
        };
        QVERIFY2(ink(bold) > ink(regular) * 5 / 4,
                 qPrintable(QStringLiteral("bold %1, regular %2").arg(ink(bold)).arg(ink(regular))));
    }

    // Every window carries the program's icon, drawn from its SVG (Qt's SVG icon engine, libqt6svg6), and
    // the desktop file that the installed menu entry has.
    void windowIcon()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("it.norvallo.Tutelio"));
        const QImage icon = QApplication::windowIcon().pixmap(32, 32).toImage();
        QVERIFY2(!icon.isNull(), "no window icon: is the SVG icon engine installed (libqt6svg6)?");
        // the shield's gold in the middle, on the blue ground near the corner
        const QColor middle = icon.pixelColor(16, 12);
        const QColor ground = icon.pixelColor(3, 16);
        QVERIFY2(middle.red() > 200 && middle.blue() < 120, qPrintable(middle.name()));
        QVERIFY2(ground.blue() > 120 && ground.red() < 80, qPrintable(ground.name()));
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestApplication.moc"
