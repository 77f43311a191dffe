#include "TDlgMain.h"

#include "OptionalDateEdit.h"

#include "core/ErrorReport.h"
#include "core/SettingsFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The size the dialog was designed at, with Tahoma 8: it is never smaller, and grows where a wider font
// needs more room.
constexpr int kDesignWidth = 526;
constexpr int kDesignHeight = 378;

// Created on the dialog, so that they measure with its font before the layouts take them in.
QLineEdit* lineEdit(QWidget* dialog, const char* name)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A label above its editor.
QVBoxLayout* labelled(const QString& text, QWidget* editor)
{
    auto* cell = new QVBoxLayout;
    cell->setSpacing(2);
    auto* l = new QLabel(text);
    l->setBuddy(editor);
    cell->addWidget(l);
    cell->addWidget(editor);
    return cell;
}

// Cells side by side; each takes the share of the row's width given with it.
QHBoxLayout* row(std::initializer_list<std::pair<QVBoxLayout*, int>> cells)
{
    auto* r = new QHBoxLayout;
    r->setSpacing(8);
    for (const auto& [cell, stretch] : cells)
        r->addLayout(cell, stretch);
    return r;
}

QVBoxLayout* groupColumn(QGroupBox* box)
{
    auto* column = new QVBoxLayout(box);
    column->setSpacing(5);
    // Below the caption a little room, so that the first label keeps clear of it.
    column->setContentsMargins(10, 4, 10, 6);
    return column;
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
    // Set before anything is measured: every size below follows from the font actually found.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setFixedSize(32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // Two sentences, so two paragraphs; each wraps at the width the dialog gives it.
    auto* explanation = new QLabel(
        QStringLiteral("Inserire i dati del Titolare del trattamento e del Redattore del Documento "
                       "Programmatico sulla Sicurezza.\nL'inserimento di questi dati viene "
                       "richiesto solo alla prima esecuzione del programma."));
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(explanation, 1);

    auto* titolare = new QGroupBox(QStringLiteral(" Titolare del trattamento dei dati "));
    titolare->setObjectName(QStringLiteral("GroupBox1"));
    TitRagSog = lineEdit(this, "TitRagSog");
    TitNascita = lineEdit(this, "TitNascita");
    TitData = new OptionalDateEdit(this);
    TitData->setObjectName(QStringLiteral("TitData"));
    TitUID = lineEdit(this, "TitUID");
    TitPSWD = lineEdit(this, "TitPSWD");
    TitPSWD->setEchoMode(QLineEdit::Password);
    QVBoxLayout* titolareColumn = groupColumn(titolare);
    titolareColumn->addLayout(labelled(QStringLiteral("Titolo, Cognome e Nome"), TitRagSog));
    // The designed widths: place of birth 330 against the date's 144, user ID and password alike.
    titolareColumn->addLayout(row({{labelled(QStringLiteral("Luogo di nascita"), TitNascita), 330},
                                   {labelled(QStringLiteral("Data di nascita"), TitData), 144}}));
    titolareColumn->addLayout(row({{labelled(QStringLiteral("User ID"), TitUID), 1},
                                   {labelled(QStringLiteral("Password"), TitPSWD), 1}}));

    RedRagSoc = lineEdit(this, "RedRagSoc");
    RedQLF = lineEdit(this, "RedQLF");
    // One height for every editor, so that labels and fields of a row line up whatever the date edit's
    // own frame needs.
    int editorHeight = 0;
    for (QWidget* editor : std::initializer_list<QWidget*>{TitRagSog, TitData, RedRagSoc})
        editorHeight = qMax(editorHeight, editor->sizeHint().height());
    for (QWidget* editor :
         std::initializer_list<QWidget*>{TitRagSog, TitNascita, TitData, TitUID, TitPSWD, RedRagSoc, RedQLF})
        editor->setFixedHeight(editorHeight);

    auto* redattore = new QGroupBox(QStringLiteral(" Redattore del D.P.S. "));
    redattore->setObjectName(QStringLiteral("GroupBox2"));
    QVBoxLayout* redattoreColumn = groupColumn(redattore);
    redattoreColumn->addLayout(labelled(QStringLiteral("Titolo, Cognome e Nome"), RedRagSoc));
    redattoreColumn->addLayout(labelled(QStringLiteral("Qualifica"), RedQLF));

    HideFirst = new QCheckBox(QStringLiteral("Nascondi questo dialogo al prossimo riavvio"));
    HideFirst->setObjectName(QStringLiteral("HideFirst"));
    CancelBtn = new QPushButton(QStringLiteral("&Rinuncia"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    OkBtn = new QPushButton(QStringLiteral("&Avanti"));
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setEnabled(false);
    for (QPushButton* button : {CancelBtn, OkBtn})
        button->setMinimumSize(77, 25);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(HideFirst);
    bottom->addStretch(1);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(OkBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 10);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(titolare);
    layout->addWidget(redattore);
    // Room to spare goes above the buttons, which stay at the bottom edge.
    layout->addStretch(1);
    layout->addLayout(bottom);

    // Fixed size: the designed one, or what the font in use needs at the designed width, whichever is more.
    const int width = qMax(kDesignWidth, layout->minimumSize().width());
    const int height = qMax(kDesignHeight, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                                       : layout->sizeHint().height());
    setFixedSize(width, height);

    QWidget* order[] = {TitRagSog, TitNascita, TitData,   TitUID,    TitPSWD,
                        RedRagSoc, RedQLF,     HideFirst, CancelBtn, OkBtn};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    TitRagSog->setFocus();

    for (QLineEdit* edit : {TitRagSog, TitNascita, TitUID, TitPSWD, RedRagSoc, RedQLF})
        connect(edit, &QLineEdit::textChanged, this, &TDlgMain::TitRagSogPropertiesChange);
    connect(TitData, &OptionalDateEdit::dateChanged, this, &TDlgMain::TitRagSogPropertiesChange);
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
    // A date counts once it is whole: a half-typed one is no date.
    bool filled = TitData->date().isValid();
    for (const QString& text : {TitRagSog->text(), TitNascita->text(), TitUID->text(),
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
