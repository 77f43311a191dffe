#include "TDlgMain.h"

#include "OptionalDateEdit.h"

#include "core/ErrorReport.h"
#include "core/SettingsFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

void label(QWidget* parent, const QString& text, const QPoint& at, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->move(at);
    l->adjustSize();
    l->setBuddy(buddy);
}

} // namespace

TDlgMain::TDlgMain(QWidget* parent)
    : QDialog(parent),
      FS(this, QStringLiteral("MainData"), false,
         {QStringLiteral("HideFirst.Checked"), QStringLiteral("RedQLF.Text"),
          QStringLiteral("RedRagSoc.Text"), QStringLiteral("TitNascita.Text"), QStringLiteral("TitPSWD.Text"),
          QStringLiteral("TitRagSog.Text"), QStringLiteral("TitUID.Text"), QStringLiteral("TitData.Date")},
         {{QStringLiteral("Initialized"), QStringLiteral("False")}})
{
    setObjectName(QStringLiteral("DlgMain"));
    setWindowTitle(QStringLiteral("Tutelio - Informazioni iniziali"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(526, 378);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(8, 8, 32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* explanation = new QLabel(
        QStringLiteral("Inserire i dati del Titolare del trattamento e del Redattore del Documento "
                       "Programmatico sulla Sicurezza.\nL'inserimento di questi dati viene "
                       "richiesto solo alla prima esecuzione del programma."),
        this);
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setWordWrap(true);
    explanation->setGeometry(48, 4, 470, 56);

    auto* titolare = new QGroupBox(QStringLiteral(" Titolare del trattamento dei dati "), this);
    titolare->setObjectName(QStringLiteral("GroupBox1"));
    titolare->setGeometry(8, 62, 510, 152);
    TitRagSog = lineEdit(titolare, "TitRagSog", {12, 34, 486, 21});
    TitNascita = lineEdit(titolare, "TitNascita", {12, 78, 330, 21});
    TitData = new OptionalDateEdit(titolare);
    TitData->setObjectName(QStringLiteral("TitData"));
    TitData->setGeometry(354, 78, 144, 21);
    TitUID = lineEdit(titolare, "TitUID", {12, 122, 240, 21});
    TitPSWD = lineEdit(titolare, "TitPSWD", {258, 122, 240, 21});
    TitPSWD->setEchoMode(QLineEdit::Password);
    label(titolare, QStringLiteral("Titolo, Cognome e Nome"), {12, 18}, TitRagSog);
    label(titolare, QStringLiteral("Luogo di nascita"), {12, 62}, TitNascita);
    label(titolare, QStringLiteral("Data di nascita"), {354, 62}, TitData);
    label(titolare, QStringLiteral("User ID"), {12, 106}, TitUID);
    label(titolare, QStringLiteral("Password"), {258, 106}, TitPSWD);

    auto* redattore = new QGroupBox(QStringLiteral(" Redattore del D.P.S. "), this);
    redattore->setObjectName(QStringLiteral("GroupBox2"));
    redattore->setGeometry(8, 220, 510, 108);
    RedRagSoc = lineEdit(redattore, "RedRagSoc", {12, 34, 486, 21});
    RedQLF = lineEdit(redattore, "RedQLF", {12, 76, 486, 21});
    label(redattore, QStringLiteral("Titolo, Cognome e Nome"), {12, 18}, RedRagSoc);
    label(redattore, QStringLiteral("Qualifica"), {12, 60}, RedQLF);

    HideFirst = new QCheckBox(QStringLiteral("Nascondi questo dialogo al prossimo riavvio"), this);
    HideFirst->setObjectName(QStringLiteral("HideFirst"));
    HideFirst->setGeometry(8, 344, 300, 17);
    CancelBtn = new QPushButton(QStringLiteral("&Rinuncia"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(356, 340, 77, 25);
    CancelBtn->setAutoDefault(false);
    OkBtn = new QPushButton(QStringLiteral("&Avanti"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(441, 340, 77, 25);
    OkBtn->setEnabled(false);

    QWidget* order[] = {TitRagSog, TitNascita, TitData,   TitUID,    TitPSWD,
                        RedRagSoc, RedQLF,     HideFirst, CancelBtn, OkBtn};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    TitRagSog->setFocus();

    for (QLineEdit* edit : {TitRagSog, TitNascita, TitUID, TitPSWD, RedRagSoc, RedQLF})
        connect(edit, &QLineEdit::textChanged, this, &TDlgMain::TitRagSogPropertiesChange);
    connect(TitData, &QDateEdit::dateChanged, this, &TDlgMain::TitRagSogPropertiesChange);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkBtn, &QPushButton::clicked, this, &TDlgMain::OkBtnClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormCreate();
}

TDlgMain::~TDlgMain() = default;

void TDlgMain::FormCreate()
{
    // The path is derived from the executable at every use; the storage is only switched on here.
    FS.setActive(false);
    FS.setSettingsPath(QString());
    FS.setActive(true);
}

void TDlgMain::TitRagSogPropertiesChange()
{
    bool filled = true;
    for (const QString& text : {TitRagSog->text(), TitNascita->text(), TitData->text(), TitUID->text(),
                                TitPSWD->text(), RedRagSoc->text(), RedQLF->text()})
        filled = filled && !core::SettingsFile::trimBlanks(text).isEmpty();
    OkBtn->setEnabled(filled);
}

void TDlgMain::OkBtnClick()
{
    // The dialog closes with OK even when the save fails: start-up then finds MainData as it is and
    // decides from there. The storage is switched off after a failure, so that its automatic save on
    // closing does not repeat the same message.
    if (!core::runCommand([this] { FS.save(); }))
        FS.setActive(false);
    accept();
}
