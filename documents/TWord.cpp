/*
 * A dialog holding a composed document: ComposeDPS fills m_document, render turns it into an
 * RtfPagedLayout shown by a PageView with a Ruler above and a DocumentToolBar. The layout is built
 * lazily on show, save or print if not yet made, and each rebuild first detaches the view from the
 * old layout. Save writes RTF, ODT or PDF and records the body's revision, which hasUnsavedEdits
 * compares on close to offer saving. A single printer is kept so page setup and print share
 * settings.
 */
#include "TWord.h"

#include "DocumentFiles.h"
#include "DocumentToolBar.h"
#include "DocumentWindow.h"
#include "PageView.h"
#include "Ruler.h"
#include "WaitCursor.h"
#include "WriteFile.h"

#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"

#include <QAction>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Compared with the chosen filter in Save to pick a format when the typed name has no known
// extension.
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
    // The page opens fitted to the width, and stays so as the window is resized, until the user zooms.
    WP->fitWidth();
    WPRuler1 = new Ruler(WP, Panel1);
    panel->setSpacing(0);
    panel->addWidget(WPRuler1);
    panel->addWidget(WP);
    layout->addWidget(Panel1, 1);
    WPToolBar2->follow(WP);
    // A stored placement, restored when the window is shown, wins over this.
    DocumentWindow::place(*this, parent, DocumentWindow::kA4Width,
                          2 * (panel->contentsMargins().left() + WP->frameWidth() + PageView::kGap) +
                              WP->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, WP));

    // Called by Print; true only when the user accepts the dialog, which also proposes a file
    // named after the printer's document name.
    PrintDialog = [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        DocumentFiles::proposeFile(dialog, p.docName());
        return dialog.exec() == QDialog::Accepted;
    };
    // Changes made here stay on the shared printer for later prints.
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

void TWord::FormCreate()
{
    FS.setActive(false);
    FS.setSettingsPath(QString());
    FS.setActive(true);
}

void TWord::createToolBars()
{
    using Bar = DocumentToolBar;
    // Only Save, Print, Page setup and Close are given handlers here.
    WPToolBar2 = new DocumentToolBar(this, {{Bar::Save, QStringLiteral("SaveAct")},
                                            {Bar::Print, QStringLiteral("PrintAct")},
                                            {Bar::PageSetup, QStringLiteral("PrintSetupAct")},
                                            {Bar::FirstPage, QStringLiteral("FirstPageAct")},
                                            {Bar::PreviousPage, QStringLiteral("PreviousPageAct")},
                                            {Bar::NextPage, QStringLiteral("NextPageAct")},
                                            {Bar::LastPage, QStringLiteral("LastPageAct")},
                                            {Bar::ZoomOut, QStringLiteral("ZoomOutAct")},
                                            {Bar::ZoomIn, QStringLiteral("ZoomInAct")},
                                            {Bar::FitWidth, QStringLiteral("FitWidthAct")},
                                            {Bar::FitPage, QStringLiteral("FitHeightAct")},
                                            {Bar::Close, QStringLiteral("CloseAct")}});
    WPToolBar2->setObjectName(QStringLiteral("WPToolBar2"));
    SaveAct = WPToolBar2->action(Bar::Save);
    PrintAct = WPToolBar2->action(Bar::Print);
    PrintSetupAct = WPToolBar2->action(Bar::PageSetup);
    FirstPageAct = WPToolBar2->action(Bar::FirstPage);
    PreviousPageAct = WPToolBar2->action(Bar::PreviousPage);
    NextPageAct = WPToolBar2->action(Bar::NextPage);
    LastPageAct = WPToolBar2->action(Bar::LastPage);
    ZoomOutAct = WPToolBar2->action(Bar::ZoomOut);
    ZoomInAct = WPToolBar2->action(Bar::ZoomIn);
    FitWidthAct = WPToolBar2->action(Bar::FitWidth);
    FitHeightAct = WPToolBar2->action(Bar::FitPage);
    CloseAct = WPToolBar2->action(Bar::Close);
    WPToolBar2->onTriggered(Bar::Save, [this] { Save(); });
    WPToolBar2->onTriggered(Bar::Print, [this] { Print(); });
    WPToolBar2->onTriggered(Bar::PageSetup, [this] { PrintSetup(); });
    // Close goes through reject so unsaved edits are asked about.
    WPToolBar2->onTriggered(Bar::Close, [this] { reject(); });
}

void TWord::ComposeDPS()
{
    // The wait cursor covers both composing and rendering.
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
    // Detaching before the old layout is replaced keeps the view from holding a destroyed layout.
    WP->setPagedLayout(nullptr);
    // A template that could not be found leaves the document empty, and the window shows one empty page.
    if (m_document.isEmpty())
        m_document = richtext::RtfDocument::fromRtf(QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\par}"));
    // Merge-field markers are not part of the rendering: only the merged texts show and print.
    m_layout = std::make_unique<richtext::RtfPagedLayout>(richtext::RtfTextRenderer::render(m_document));
    // A fresh layout counts as unedited, so isEdited is false until the user types.
    m_layout->body()->setModified(false);
    WP->setPagedLayout(m_layout.get());
    // The toolbar is told the view is back on the first page.
    WPToolBar2->pageChanged(0);
}

void TWord::showEvent(QShowEvent* event)
{
    // Renders only if ComposeDPS has not already done so.
    if (!m_layout)
        render();
    QDialog::showEvent(event);
}

bool TWord::isEdited() const
{
    // False when nothing is rendered yet.
    return m_layout && m_layout->body()->isModified();
}

bool TWord::Save()
{
    if (!m_layout)
        render();
    const QString suggested = DocumentFiles::proposal(DocumentFiles::dpsName(m_dm), QStringLiteral("rtf"));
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
        // A name ending in ".txt" chosen under the ODT filter becomes "name.txt.odt"; a name
        // ending in ".PDF" is written as PDF whatever the filter.
        extension = choice->filter == kPdfFilter   ? QStringLiteral("pdf")
                    : choice->filter == kOdtFilter ? QStringLiteral("odt")
                                                   : QStringLiteral("rtf");
        path += QLatin1Char('.') + extension;
    }

    const WaitCursor wait;
    // Pending layout work is finished so exports and writes see the current text.
    WP->flushLayout();
    if (extension == QLatin1String("pdf"))
        richtext::RtfExport::toPdf(*m_layout, path);
    else if (extension == QLatin1String("odt"))
        richtext::RtfExport::toOdt(*m_layout, path);
    else
        writeFile(path, isEdited() ? richtext::RtfTextWriter::write(*m_layout->body(), m_document)
                                   : m_document.toRtf());
    // Recorded for every format, so a PDF or ODT save also counts as saved for hasUnsavedEdits.
    m_savedRevision = m_layout->body()->revision();
    DocumentFiles::remember(path);
    return true;
}

bool TWord::hasUnsavedEdits() const
{
    // isEdited comes first so m_layout is never read when it is null; an edit undone back to the
    // saved revision counts as saved.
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
    // No closes and discards the edits; Cancel, or a closed box, keeps the window open.
    if (answer == core::MessageBox::No) {
        QDialog::reject();
        return;
    }
    if (answer != core::MessageBox::Yes)
        return;
    bool saved = false;
    // saved stays false if Save throws or its file dialog is cancelled, and the window then stays
    // open.
    core::runCommand([&] { saved = Save(); });
    if (saved)
        QDialog::reject();
}

QPrinter& TWord::printer()
{
    // Created on first use and kept, so the page setup and print dialogs work on one printer.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TWord::Print()
{
    if (!m_layout)
        render();
    QPrinter& p = printer();
    const QString name = DocumentFiles::dpsName(m_dm);
    // The name is set before the dialog so it can propose a file name from it.
    p.setDocName(name);
    if (!PrintDialog(p))
        return;
    // The dialog may have named the job after something else.
    p.setDocName(name);
    {
        const WaitCursor wait;
        WP->flushLayout();
        m_layout->print(p);
    }
    DocumentFiles::rememberPrinted(p);
}

void TWord::PrintSetup()
{
    // The dialog's answer is not needed: accepted settings are already on the shared printer.
    PageSetupDialog(printer());
}
