#include "TIncarichiDlg.h"

#include "core/ErrorReport.h"
#include "data/TDMMain.h"
#include "widgets/DBNav.h"
#include "widgets/DBTextEdit.h"
#include "widgets/DataSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// Turns every letter the user types into upper case, and only those: a name stored in mixed case keeps its
// other letters when it is edited. The key is handed on with upper-case text, so the editor, and through it
// the row, receives the upper-case letter as a keystroke of its own.
class UpperCaseTyping : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString upper = key->text().toUpper();
        if (upper == key->text())
            return false;
        QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                        static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(watched, &typed);
        event->setAccepted(typed.isAccepted());
        return true;
    }
};

} // namespace

TIncarichiDlg::TIncarichiDlg(TDMMain& dm, QWidget* parent)
    : QDialog(parent), dsIncarichi(new widgets::DataSource(&dm.Incarichi, this)), m_dm(dm)
{
    setObjectName(QStringLiteral("IncarichiDlg"));
    setWindowTitle(QStringLiteral("Incarichi"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(326, 150);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Label1 = new QLabel(QStringLiteral("Incarico"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 10, 305, 16);

    DBEdit1 = new widgets::DBTextEdit(dsIncarichi, QStringLiteral("INCARICO"), this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setGeometry(10, 28, 305, 22);
    DBEdit1->installEventFilter(new UpperCaseTyping(DBEdit1));
    Label1->setBuddy(DBEdit1);

    DBNavigator1 = new DBNav(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(dsIncarichi->dataset());
    connect(dsIncarichi, &widgets::DataSource::datasetChanged, DBNavigator1, &DBNav::setDataSource);
    DBNavigator1->setGeometry(10, 58, DBNav::ButtonCount * 24, 25);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(160, 114, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Annulla"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(240, 114, 75, 25);
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    DBEdit1->setFocus();
}

void TIncarichiDlg::done(int result)
{
    if (FormCloseQuery(result))
        QDialog::done(result);
}

bool TIncarichiDlg::FormCloseQuery(int result)
{
    db::Dataset& incarichi = m_dm.Incarichi;
    if (!incarichi.isEditing())
        return true;
    if (result != Accepted) {
        incarichi.cancel();
        return true;
    }
    // The error (typically the required name left empty) reaches the standard error box; the row stays
    // in edit so that the user can correct it or leave with Annulla.
    return core::runCommand([&] { incarichi.post(); });
}
