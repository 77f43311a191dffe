/*
 * Builds a fixed-size about box whose banner opens a web page when clicked. The constructor places
 * every widget at fixed pixel positions. FormCreate then fills the labels and the read-only memo
 * from EI, which the member initializer sets before the body runs. A left-button release on the
 * banner reaches eventFilter, which runs cxImage1Click through core::runCommand, so the
 * core::Error it can throw is handled there instead of leaving the filter.
 */
#include "TDlgInfo.h"

#include "TWinMain.h"

#include "core/Error.h"
#include "core/ErrorReport.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

TDlgInfo::TDlgInfo(QWidget* parent) : QDialog(parent), EI(core::ExeInfo::current())
{
    setObjectName(QStringLiteral("DlgInfo"));
    setWindowTitle(QStringLiteral("Informazioni sul prodotto"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(477, 314);
    // The fixed-size hint and the cleared context-help flag only shape the title bar; setFixedSize
    // above is what holds the size.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setGeometry(0, 0, 477, 85);
    cxImage1->setPixmap(QPixmap(bannerResource()));
    cxImage1->setCursor(Qt::PointingHandCursor);
    // A plain label ignores clicks; eventFilter below turns a left-button release on it into
    // cxImage1Click.
    cxImage1->installEventFilter(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 95, 453, 16);
    QFont bold = font;
    bold.setBold(true);
    Label1->setFont(bold);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(12, 117, 453, 81);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(12, 206, 453, 62);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Centred: (477 − 145) / 2 = 166, so the button spans pixels 166 to 311 of the 477-wide
    // dialog.
    Button1->setGeometry((477 - 145) / 2, 278, 145, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last because FormCreate writes into Label1, Label2 and Memo1, which must exist by then.
    FormCreate();
}

const QString& TDlgInfo::bannerResource()
{
    static const QString kBanner = QStringLiteral(":/images/InfoBanner.png");
    return kBanner;
}

void TDlgInfo::FormCreate()
{
    Label1->setText(EI.companyName + QStringLiteral("  ") + EI.fileDescription +
                    QStringLiteral(" versione ") + EI.fileVersion);
    Label2->setText(
        EI.legalCopyright + QLatin1Char('\n') + EI.legalTrademarks + QLatin1Char('\n') +
        QStringLiteral("Questo programma è tutelato dalle leggi sul diritto d'autore: la sua "
                       "riproduzione o distribuzione non autorizzata, anche parziale, è vietata."));
    Memo1->appendPlainText(QStringLiteral("Sistema operativo in uso: ") + EI.osName);
    Memo1->appendPlainText(QStringLiteral("Nome del computer: ") + EI.computerName);
    Memo1->appendPlainText(QStringLiteral("Percorso dei file temporanei: ") + EI.tempPath);
    Memo1->appendPlainText(QStringLiteral("Percorso del sistema: ") + EI.windowsPath);
    Memo1->appendPlainText(QStringLiteral("Percorso dei file di sistema: ") + EI.systemPath);
    // Appending leaves the cursor after the last line; moving it back makes the memo open on its
    // first line.
    Memo1->moveCursor(QTextCursor::Start);
}

void TDlgInfo::cxImage1Click()
{
    const QUrl url(TWinMain::homePage());
    // A failed opening becomes a core::Error carrying the address; the runCommand call in
    // eventFilter catches it.
    if (!QDesktopServices::openUrl(url))
        throw core::Error(QStringLiteral("Impossibile aprire l'indirizzo %1").arg(url.toString()));
}

bool TDlgInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxImage1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        core::runCommand([this] { cxImage1Click(); });
        // Returning true consumes the release; presses, other buttons and other widgets' events go
        // on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
