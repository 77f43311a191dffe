#include "TWord.h"

#include "PageView.h"
#include "Ruler.h"
#include "ToolIcon.h"
#include "WaitCursor.h"
#include "WriteFile.h"

#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "core/Version.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kRtfFilter = QStringLiteral("Documento RTF (*.rtf)");
const QString kOdtFilter = QStringLiteral("Documento ODT (*.odt)");
const QString kPdfFilter = QStringLiteral("Documento PDF (*.pdf)");

} // namespace

TWord::TWord(TDMMain& dm, QWidget* parent)
    : QDialog(parent), FS(this, QStringLiteral("WordSect"), true), m_dm(dm)
{
    setObjectName(QStringLiteral("Word"));
    setWindowTitle(caption());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(789, 605);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBars();
    layout->addWidget(WPToolBar2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    WP = new PageView(Panel1);
    WP->setObjectName(QStringLiteral("WP"));
    // The 789-pixel window is narrower than an A4 sheet at actual size: the page opens fitted to the
    // width, and stays so as the window is resized, until the user zooms.
    WP->fitWidth();
    WPRuler1 = new Ruler(WP, Panel1);
    panel->setSpacing(0);
    panel->addWidget(WPRuler1);
    panel->addWidget(WP);
    layout->addWidget(Panel1, 1);

    PrintDialog = [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        return dialog.exec() == QDialog::Accepted;
    };
    PageSetupDialog = [this](QPrinter& p) {
        QPageSetupDialog dialog(&p, this);
        return dialog.exec() == QDialog::Accepted;
    };

    FormCreate();
}

TWord::~TWord()
{
    // The view lets go of the layout before the layout goes.
    WP->setPagedLayout(nullptr);
    FS.formDestroying();
}

const QString& TWord::caption()
{
    static const QString kCaption = QStringLiteral("Tutelio - Documento Programmatico sulla Sicurezza");
    return kCaption;
}

const QString& TWord::printTitle()
{
    static const QString kTitle = QString::fromUtf8(core::version::applicationTitle);
    return kTitle;
}

void TWord::FormCreate()
{
    FS.setActive(false);
    FS.setSettingsPath(QString());
    FS.setActive(true);
}

void TWord::createToolBars()
{
    WPToolBar2 = new QToolBar(this);
    WPToolBar2->setObjectName(QStringLiteral("WPToolBar2"));
    const auto add = [this](const char* name, const QString& text, const QIcon& icon, const QKeySequence& key,
                            std::function<void()> handler) {
        QAction* action = WPToolBar2->addAction(icon, text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, core::guarded(std::move(handler)));
        return action;
    };
    SaveAct = add("SaveAct", QStringLiteral("Salva"),
                  ToolIcon::get({"document-save"}, QStyle::SP_DialogSaveButton, *this), QKeySequence::Save,
                  [this] { Save(); });
    PrintAct = add("PrintAct", QStringLiteral("Stampa"),
                   ToolIcon::get({"document-print"}, QStyle::SP_FileIcon, *this), QKeySequence::Print,
                   [this] { Print(); });
    PrintSetupAct = add("PrintSetupAct", QStringLiteral("Imposta stampante"),
                        ToolIcon::get({"document-page-setup", "document-properties"},
                                      QStyle::SP_FileDialogDetailedView, *this),
                        {}, [this] { PrintSetup(); });
    WPToolBar2->addSeparator();
    FitWidthAct = add("FitWidthAct", QStringLiteral("Adatta alla larghezza"),
                      ToolIcon::get({"zoom-fit-width"}, QStyle::SP_ToolBarHorizontalExtensionButton, *this),
                      {}, [this] { WP->fitWidth(); });
    FitHeightAct = add("FitHeightAct", QStringLiteral("Pagina intera"),
                       ToolIcon::get({"zoom-fit-height", "zoom-fit-page", "zoom-fit-best"},
                                     QStyle::SP_ToolBarVerticalExtensionButton, *this),
                       {}, [this] { WP->fitHeight(); });
    ZoomInAct =
        add("ZoomInAct", QStringLiteral("Ingrandisci"), ToolIcon::get({"zoom-in"}, QStyle::SP_ArrowUp, *this),
            QKeySequence::ZoomIn, [this] { WP->zoomIn(); });
    ZoomOutAct =
        add("ZoomOutAct", QStringLiteral("Riduci"), ToolIcon::get({"zoom-out"}, QStyle::SP_ArrowDown, *this),
            QKeySequence::ZoomOut, [this] { WP->zoomOut(); });
}

void TWord::ComposeDPS()
{
    const WaitCursor wait;
    DpsComposer(m_dm).ComposeDPS(m_document);
    render();
}

bool TWord::WPMailMergeGetText(const QString& fieldName, QString& contents)
{
    return DpsComposer(m_dm).WPMailMergeGetText(fieldName, contents);
}

void TWord::render()
{
    WP->setPagedLayout(nullptr);
    // A template that could not be found leaves the document empty, and the window shows one empty page.
    if (m_document.isEmpty())
        m_document = richtext::RtfDocument::fromRtf(QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\par}"));
    // Merge-field markers are not part of the rendering: only the merged texts show and print.
    m_layout = std::make_unique<richtext::RtfPagedLayout>(richtext::RtfTextRenderer::render(m_document));
    m_layout->body()->setModified(false);
    WP->setPagedLayout(m_layout.get());
}

void TWord::showEvent(QShowEvent* event)
{
    if (!m_layout)
        render();
    QDialog::showEvent(event);
}

bool TWord::isEdited() const
{
    return m_layout && m_layout->body()->isModified();
}

bool TWord::Save()
{
    if (!m_layout)
        render();
    const QString suggested =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/DPS.rtf");
    const std::optional<core::FileDialog::Choice> choice = core::FileDialog::getSaveFileName(
        QStringLiteral("Salva il documento"), suggested, {kRtfFilter, kOdtFilter, kPdfFilter}, kRtfFilter);
    if (!choice)
        return false;
    // A name typed with one of the three extensions says the format; any other name takes the filter's
    // format and extension.
    QString path = choice->path;
    QString extension = QFileInfo(path).suffix().toLower();
    if (extension != QLatin1String("rtf") && extension != QLatin1String("odt") &&
        extension != QLatin1String("pdf")) {
        extension = choice->filter == kPdfFilter   ? QStringLiteral("pdf")
                    : choice->filter == kOdtFilter ? QStringLiteral("odt")
                                                   : QStringLiteral("rtf");
        path += QLatin1Char('.') + extension;
    }

    const WaitCursor wait;
    WP->flushLayout();
    if (extension == QLatin1String("pdf"))
        richtext::RtfExport::toPdf(*m_layout, path);
    else if (extension == QLatin1String("odt"))
        richtext::RtfExport::toOdt(*m_layout, path);
    else
        writeFile(path, isEdited() ? richtext::RtfTextWriter::write(*m_layout->body(), m_document)
                                   : m_document.toRtf());
    m_savedRevision = m_layout->body()->revision();
    return true;
}

bool TWord::hasUnsavedEdits() const
{
    return isEdited() && m_layout->body()->revision() != m_savedRevision;
}

void TWord::reject()
{
    if (!hasUnsavedEdits()) {
        QDialog::reject();
        return;
    }
    const core::MessageBox::Button answer = core::MessageBox::show(
        core::MessageBox::Question, caption(),
        QStringLiteral("Il documento è stato modificato e le modifiche non sono state salvate.\n\nSalvarlo "
                       "prima di chiudere la finestra? Scegliendo No le modifiche andranno perse; Annulla torna "
                       "al documento."),
        core::MessageBox::Yes | core::MessageBox::No | core::MessageBox::Cancel, core::MessageBox::Yes);
    if (answer == core::MessageBox::No) {
        QDialog::reject();
        return;
    }
    if (answer != core::MessageBox::Yes)
        return;
    bool saved = false;
    core::runCommand([&] { saved = Save(); });
    if (saved)
        QDialog::reject();
}

QPrinter& TWord::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(printTitle());
    }
    return *m_printer;
}

void TWord::Print()
{
    if (!m_layout)
        render();
    QPrinter& p = printer();
    if (!PrintDialog(p))
        return;
    p.setDocName(printTitle());
    const WaitCursor wait;
    WP->flushLayout();
    m_layout->print(p);
}

void TWord::PrintSetup()
{
    PageSetupDialog(printer());
}
