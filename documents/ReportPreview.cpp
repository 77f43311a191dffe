/*
 * Shows a prepared report in a dialog. The report's rendering is moved into an owned paged layout,
 * which a read-only PageView displays under a DocumentToolBar that follows the view and keeps the
 * current page. Find searches the layout's body. Print turns the printer's range into page ranges.
 * Save picks the format from the typed extension or else from the filter, then writes with file
 * rights that depend on whether the report holds passwords. The view is given the layout in the
 * constructor and must drop it in the destructor; fitting to the width waits for the first show.
 */
#include "ReportPreview.h"

#include "DocumentFiles.h"
#include "DocumentToolBar.h"
#include "DocumentWindow.h"
#include "PageView.h"
#include "WaitCursor.h"
#include "WriteFile.h"

#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// save() compares the chosen filter with these strings by equality, so the dialog must be given
// these same objects' texts.
const QString kRtfFilter = QStringLiteral("Documento RTF (*.rtf)");
const QString kHtmlFilter = QStringLiteral("Pagina web (*.html)");
const QString kPdfFilter = QStringLiteral("Documento PDF (*.pdf)");

// The body y (layout units) of the line where a cursor's selection starts.
qreal bodyY(const QTextCursor& cursor)
{
    // Only the start of the selection counts, so a found occurrence that spans two lines gives the
    // y of its first line.
    const int position = cursor.selectionStart();
    const QTextBlock block = cursor.document()->findBlock(position);
    const QRectF blockRect = cursor.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return blockRect.top();
    // lineForTextPosition takes an offset inside the block, not a document position; an invalid
    // line falls back to the block's top.
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    return blockRect.top() + (line.isValid() ? line.y() : 0);
}

} // namespace

ReportPreview::ReportPreview(report::PreparedReport report, QWidget* parent, const QString& documentName)
    : QDialog(parent), m_report(std::move(report)),
      m_documentName(documentName.isEmpty() ? m_report.title : documentName),
      m_layout(std::make_unique<richtext::RtfPagedLayout>(std::move(m_report.rendering)))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_report.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // The PDF takes its title from the body.
    if (m_layout->body()->metaInformation(QTextDocument::DocumentTitle).isEmpty())
        m_layout->body()->setMetaInformation(QTextDocument::DocumentTitle, m_report.title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setReadOnly(true);
    m_view->setPagedLayout(m_layout.get());
    createToolBar();
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    // Besides the sheet width, the second value adds both frame widths, the grey gap on each side
    // and the breadth of one vertical scroll bar.
    DocumentWindow::place(*this, parent, m_layout->pageSize().width(),
                          2 * (m_view->frameWidth() + PageView::kGap) +
                              m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view));

    // The default dialog; the page limits are 1-based, so a report of 3 pages offers 1 to 3.
    PrintDialog = [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        dialog.setWindowTitle(QStringLiteral("Stampa"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        dialog.setMinMax(1, pageCount());
        DocumentFiles::proposeFile(dialog, p.docName());
        return dialog.exec() == QDialog::Accepted;
    };
}

ReportPreview::~ReportPreview()
{
    // The view lets go of the layout before the layout goes.
    m_view->setPagedLayout(nullptr);
}

void ReportPreview::createToolBar()
{
    using Bar = DocumentToolBar;
    m_toolBar = new DocumentToolBar(this, {{Bar::Save, QStringLiteral("save")},
                                           {Bar::Print, QStringLiteral("print")},
                                           {Bar::FirstPage, QStringLiteral("firstPage")},
                                           {Bar::PreviousPage, QStringLiteral("previousPage")},
                                           {Bar::NextPage, QStringLiteral("nextPage")},
                                           {Bar::LastPage, QStringLiteral("lastPage")},
                                           {Bar::ZoomOut, QStringLiteral("zoomOut")},
                                           {Bar::ZoomIn, QStringLiteral("zoomIn")},
                                           {Bar::FitWidth, QStringLiteral("fitWidth")},
                                           {Bar::FitPage, QStringLiteral("fitPage")},
                                           {Bar::FindNext, QStringLiteral("findNext")},
                                           {Bar::Close, QStringLiteral("close")}});
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->follow(m_view);
    // Nothing to edit here: Page Up and Page Down turn the pages as well.
    for (const auto& [command, key] :
         {std::pair{Bar::PreviousPage, Qt::Key_PageUp}, {Bar::NextPage, Qt::Key_PageDown}}) {
        QAction* action = m_toolBar->action(command);
        action->setShortcuts(action->shortcuts() << QKeySequence(key));
    }
    m_toolBar->onTriggered(Bar::Save, [this] { save(); });
    m_toolBar->onTriggered(Bar::Print, [this] { print(); });
    m_toolBar->onTriggered(Bar::Close, [this] { reject(); });
    m_toolBar->onTriggered(Bar::FindNext, [this] { findNext(); });

    m_find = new QLineEdit(m_toolBar);
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setPlaceholderText(QStringLiteral("Trova"));
    m_find->setToolTip(QStringLiteral("Trova (%1)")
                           .arg(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText)));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(150);
    m_toolBar->addFindField(m_find);
    connect(m_find, &QLineEdit::returnPressed, this, core::guarded([this] { findNext(); }));
    // Added to the dialog, so Ctrl+F reaches the field wherever the focus is; selecting all lets a
    // new query replace the old one.
    QAction* focusFind = new QAction(this);
    focusFind->setObjectName(QStringLiteral("focusFind"));
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    addAction(focusFind);
}

int ReportPreview::pageCount() const
{
    return m_layout->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_toolBar->currentPage();
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The width to fit is known once the window has its size.
    if (!m_shown) {
        m_shown = true;
        m_view->fitWidth();
        showPage(0);
    }
}

void ReportPreview::showPage(int index)
{
    m_toolBar->showPage(index);
}

void ReportPreview::findNext()
{
    const QString text = m_find->text();
    // With nothing to look for, the field gets the focus instead of a search being run.
    if (text.isEmpty()) {
        m_find->setFocus();
        return;
    }
    QTextDocument* body = m_layout->body();
    QTextCursor from = m_view->textCursor();
    // A selection, usually the last occurrence found, makes find() start after it; without one the
    // search starts at the body position under the top-left corner of the current page's text
    // area.
    if (!from.hasSelection()) {
        // Nothing found yet: the search starts where the page in view does.
        const QPointF top = m_layout->pageToBody(currentPage(), m_layout->bodyArea().topLeft());
        from = QTextCursor(body);
        // hitTest can return -1 when nothing is hit; clamping to 0 then searches from the body's
        // start.
        from.setPosition(std::max(0, body->documentLayout()->hitTest(top, Qt::FuzzyHit)));
    }
    QTextCursor found = body->find(text, from);
    // Nothing after the start point: the search wraps to the beginning, so a single occurrence is
    // found again on each call.
    if (found.isNull())
        found = body->find(text, 0);
    if (found.isNull()) {
        core::MessageBox::show(core::MessageBox::Information, core::MessageBox::applicationTitle(),
                               QStringLiteral("Testo non trovato: \"%1\"").arg(text));
        return;
    }
    m_view->setTextCursor(found);
    m_view->centerCursor();
    // The page of the text found, wherever the scroll range let it stand.
    m_toolBar->pageChanged(m_layout->pageOfBody(bodyY(found)));
}

QPrinter& ReportPreview::printer()
{
    // Created on first use and kept, so the settings chosen in one print dialog are offered again
    // the next time.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void ReportPreview::print()
{
    QPrinter& p = printer();
    p.setDocName(m_documentName);
    if (!PrintDialog(p))
        return;
    // The dialog may have named the job after something else.
    p.setDocName(m_documentName);
    QPageRanges pages; // empty: every page
    switch (p.printRange()) {
    case QPrinter::PageRange:
        pages = p.pageRanges();
        break;
    case QPrinter::CurrentPage:
        // currentPage() is 0-based but QPageRanges counts from 1: page 0 is printed as page 1.
        pages.addPage(currentPage() + 1);
        break;
    case QPrinter::AllPages:
    // A selection range has no meaning here and prints every page, like AllPages.
    case QPrinter::Selection:
        break;
    }
    {
        // The block ends the wait cursor before the printer is remembered.
        const WaitCursor wait;
        m_layout->print(p, pages);
    }
    DocumentFiles::rememberPrinted(p);
}

void ReportPreview::save()
{
    const QString suggested = DocumentFiles::proposal(m_documentName, QStringLiteral("rtf"));
    const std::optional<core::FileDialog::Choice> choice = core::FileDialog::getSaveFileName(
        QStringLiteral("Salva il report"), suggested, {kRtfFilter, kHtmlFilter, kPdfFilter}, kRtfFilter);
    if (!choice)
        return;
    // A name typed with one of the known extensions says the format, whatever the filter; any other name
    // takes the filter's format and extension.
    QString path = choice->path;
    // For example "report.HTM" becomes "html" and the path is kept as typed, while "report.txt"
    // saved with the PDF filter becomes "report.txt.pdf".
    QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("htm"))
        extension = QStringLiteral("html");
    if (extension != QLatin1String("rtf") && extension != QLatin1String("html") &&
        extension != QLatin1String("pdf")) {
        extension = choice->filter == kPdfFilter    ? QStringLiteral("pdf")
                    : choice->filter == kHtmlFilter ? QStringLiteral("html")
                                                    : QStringLiteral("rtf");
        path += QLatin1Char('.') + extension;
    }

    const WaitCursor wait;
    // The user list shows every person's password.
    const auto readers =
        m_report.holdsPasswords ? core::FileRights::Readers::OwnerOnly : core::FileRights::Readers::AsUmask;
    if (extension == QLatin1String("pdf")) {
        // Made in memory (a report is some pages) and written as every format is, rights first.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        richtext::RtfExport::toPdf(*m_layout, pdf);
        writeFile(path, pdf.data(), readers);
    } else if (extension == QLatin1String("html")) {
        // A report may offer no HTML or RTF writer; the core::Error thrown here is left to the
        // toolbar to show, and nothing is written.
        if (!m_report.toHtml)
            throw core::Error(QStringLiteral("Questo report non può essere salvato come pagina web"));
        writeFile(path, m_report.toHtml().toUtf8(), readers);
    } else {
        if (!m_report.toRtf)
            throw core::Error(QStringLiteral("Questo report non può essere salvato come documento RTF"));
        writeFile(path, m_report.toRtf(), readers);
    }
    // Reached only when the write did not throw, so a failed save is not remembered.
    DocumentFiles::remember(path);
}
