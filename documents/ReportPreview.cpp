#include "ReportPreview.h"

#include "PageView.h"
#include "TWord.h"
#include "ToolIcon.h"
#include "WaitCursor.h"
#include "WriteFile.h"

#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRtfFilter = QStringLiteral("Documento RTF (*.rtf)");
const QString kHtmlFilter = QStringLiteral("Pagina web (*.html)");
const QString kPdfFilter = QStringLiteral("Documento PDF (*.pdf)");

// The report's title as a file name: characters no file system takes become spaces.
QString fileNameOf(const QString& title)
{
    QString name = title;
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    name = name.simplified();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

// The body y (layout units) of the line where a cursor's selection starts.
qreal bodyY(const QTextCursor& cursor)
{
    const int position = cursor.selectionStart();
    const QTextBlock block = cursor.document()->findBlock(position);
    const QRectF blockRect = cursor.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return blockRect.top();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    return blockRect.top() + (line.isValid() ? line.y() : 0);
}

} // namespace

ReportPreview::ReportPreview(report::PreparedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)),
      m_layout(std::make_unique<richtext::RtfPagedLayout>(std::move(m_report.rendering)))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_report.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(820, 640);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The PDF takes its title from the body.
    if (m_layout->body()->metaInformation(QTextDocument::DocumentTitle).isEmpty())
        m_layout->body()->setMetaInformation(QTextDocument::DocumentTitle, m_report.title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    layout->addWidget(toolBar);
    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setReadOnly(true);
    m_view->setPagedLayout(m_layout.get());
    layout->addWidget(m_view, 1);
    createToolBar(toolBar);

    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::followScroll);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ReportPreview::followScroll);
    connect(m_view, &PageView::zoomChanged, this, &ReportPreview::followScroll);

    PrintDialog = [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        dialog.setWindowTitle(QStringLiteral("Stampa"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        dialog.setMinMax(1, pageCount());
        return dialog.exec() == QDialog::Accepted;
    };
    pageChanged(0);
}

ReportPreview::~ReportPreview()
{
    // The view lets go of the layout before the layout goes.
    m_view->setPagedLayout(nullptr);
}

void ReportPreview::createToolBar(QToolBar* toolBar)
{
    const auto add = [this, toolBar](const char* name, const QString& text, const QIcon& icon,
                                     const QList<QKeySequence>& keys, std::function<void()> handler) {
        QAction* action = toolBar->addAction(icon, text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(text);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, core::guarded(std::move(handler)));
        return action;
    };
    m_first = add("firstPage", QStringLiteral("Prima pagina"),
                  ToolIcon::get({"go-first-view-page", "go-first"}, QStyle::SP_MediaSkipBackward, *this),
                  {QKeySequence(Qt::CTRL | Qt::Key_Home)}, [this] { showPage(0); });
    m_previous =
        add("previousPage", QStringLiteral("Pagina precedente"),
            ToolIcon::get({"go-previous-view-page", "go-previous"}, QStyle::SP_MediaSeekBackward, *this),
            {QKeySequence(Qt::Key_PageUp)}, [this] { showPage(m_current - 1); });
    m_pageLabel = new QLabel(toolBar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    // Wide enough for the longest label, so that the toolbar does not shift while paging.
    m_pageLabel->setMinimumWidth(
        m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Pagina %1 di %1").arg(pageCount())) +
        16);
    toolBar->addWidget(m_pageLabel);
    m_next = add("nextPage", QStringLiteral("Pagina successiva"),
                 ToolIcon::get({"go-next-view-page", "go-next"}, QStyle::SP_MediaSeekForward, *this),
                 {QKeySequence(Qt::Key_PageDown)}, [this] { showPage(m_current + 1); });
    m_last = add("lastPage", QStringLiteral("Ultima pagina"),
                 ToolIcon::get({"go-last-view-page", "go-last"}, QStyle::SP_MediaSkipForward, *this),
                 {QKeySequence(Qt::CTRL | Qt::Key_End)}, [this] { showPage(pageCount() - 1); });
    toolBar->addSeparator();

    add("zoomIn", QStringLiteral("Ingrandisci"), ToolIcon::get({"zoom-in"}, QStyle::SP_ArrowUp, *this),
        {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { m_view->zoomIn(); });
    add("zoomOut", QStringLiteral("Riduci"), ToolIcon::get({"zoom-out"}, QStyle::SP_ArrowDown, *this),
        {QKeySequence::ZoomOut}, [this] { m_view->zoomOut(); });
    // Fitting keeps the current page: it is brought to the top of the view at the new zoom.
    add("fitWidth", QStringLiteral("Adatta alla larghezza"),
        ToolIcon::get({"zoom-fit-width"}, QStyle::SP_ToolBarHorizontalExtensionButton, *this), {}, [this] {
            const int page = m_current;
            m_view->fitWidth();
            showPage(page);
        });
    add("fitPage", QStringLiteral("Pagina intera"),
        ToolIcon::get({"zoom-fit-page", "zoom-fit-best"}, QStyle::SP_ToolBarVerticalExtensionButton, *this),
        {}, [this] {
            const int page = m_current;
            m_view->fitHeight();
            showPage(page);
        });
    toolBar->addSeparator();

    m_find = new QLineEdit(toolBar);
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setPlaceholderText(QStringLiteral("Trova"));
    m_find->setToolTip(QStringLiteral("Trova"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(150);
    toolBar->addWidget(m_find);
    connect(m_find, &QLineEdit::returnPressed, this, core::guarded([this] { findNext(); }));
    QAction* focusFind = new QAction(this);
    focusFind->setObjectName(QStringLiteral("focusFind"));
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    addAction(focusFind);
    add("findNext", QStringLiteral("Trova successivo"),
        ToolIcon::get({"go-down-search", "edit-find"}, QStyle::SP_FileDialogContentsView, *this),
        {QKeySequence(Qt::Key_F3)}, [this] { findNext(); });
    toolBar->addSeparator();

    // The commands that end the preview's work are named beside their icons.
    QAction* printAction =
        add("print", QStringLiteral("Stampa…"), ToolIcon::get({"document-print"}, QStyle::SP_FileIcon, *this),
            {QKeySequence::Print}, [this] { print(); });
    QAction* saveAction = add("save", QStringLiteral("Salva…"),
                              ToolIcon::get({"document-save"}, QStyle::SP_DialogSaveButton, *this),
                              {QKeySequence::Save}, [this] { save(); });
    QAction* closeAction = add("close", QStringLiteral("Chiudi"),
                               ToolIcon::get({"window-close"}, QStyle::SP_DialogCloseButton, *this),
                               {QKeySequence(Qt::Key_Escape)}, [this] { reject(); });
    for (QAction* action : {printAction, saveAction, closeAction})
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

int ReportPreview::pageCount() const
{
    return m_layout->pageCount();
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
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    m_navigating = true;
    m_view->showPage(index);
    m_navigating = false;
    pageChanged(index);
}

void ReportPreview::followScroll()
{
    if (m_navigating)
        return;
    const QScrollBar* v = m_view->verticalScrollBar();
    if (v->value() == v->minimum())
        pageChanged(0);
    else if (v->value() == v->maximum())
        pageChanged(pageCount() - 1);
    else
        pageChanged(m_view->pageAt(m_view->viewport()->height() / 2.0));
}

void ReportPreview::pageChanged(int index)
{
    m_current = std::max(0, index);
    m_pageLabel->setText(QStringLiteral("Pagina %1 di %2").arg(m_current + 1).arg(pageCount()));
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < pageCount());
    m_last->setEnabled(m_current + 1 < pageCount());
}

void ReportPreview::findNext()
{
    const QString text = m_find->text();
    if (text.isEmpty()) {
        m_find->setFocus();
        return;
    }
    QTextDocument* body = m_layout->body();
    QTextCursor from = m_view->textCursor();
    if (!from.hasSelection()) {
        // Nothing found yet: the search starts where the page in view does.
        const QPointF top = m_layout->pageToBody(m_current, m_layout->bodyArea().topLeft());
        from = QTextCursor(body);
        from.setPosition(std::max(0, body->documentLayout()->hitTest(top, Qt::FuzzyHit)));
    }
    QTextCursor found = body->find(text, from);
    if (found.isNull())
        found = body->find(text, 0);
    if (found.isNull()) {
        core::MessageBox::show(core::MessageBox::Information, core::MessageBox::applicationTitle(),
                               QStringLiteral("Testo non trovato: \"%1\"").arg(text));
        return;
    }
    m_navigating = true;
    m_view->setTextCursor(found);
    m_navigating = false;
    pageChanged(m_layout->pageOfBody(bodyY(found)));
}

QPrinter& ReportPreview::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void ReportPreview::print()
{
    QPrinter& p = printer();
    p.setDocName(TWord::printTitle());
    if (!PrintDialog(p))
        return;
    // The dialog may have named the job after something else.
    p.setDocName(TWord::printTitle());
    QPageRanges pages; // empty: every page
    switch (p.printRange()) {
    case QPrinter::PageRange:
        pages = p.pageRanges();
        break;
    case QPrinter::CurrentPage:
        pages.addPage(m_current + 1);
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    const WaitCursor wait;
    m_layout->print(p, pages);
}

void ReportPreview::save()
{
    const QString suggested = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                              QLatin1Char('/') + fileNameOf(m_report.title) + QStringLiteral(".rtf");
    const std::optional<core::FileDialog::Choice> choice = core::FileDialog::getSaveFileName(
        QStringLiteral("Salva il report"), suggested, {kRtfFilter, kHtmlFilter, kPdfFilter}, kRtfFilter);
    if (!choice)
        return;
    // A name typed with one of the known extensions says the format, whatever the filter; any other name
    // takes the filter's format and extension.
    QString path = choice->path;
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
    if (extension == QLatin1String("pdf")) {
        richtext::RtfExport::toPdf(*m_layout, path);
    } else if (extension == QLatin1String("html")) {
        if (!m_report.toHtml)
            throw core::Error(QStringLiteral("Questo report non può essere salvato come pagina web"));
        writeFile(path, m_report.toHtml().toUtf8());
    } else {
        if (!m_report.toRtf)
            throw core::Error(QStringLiteral("Questo report non può essere salvato come documento RTF"));
        writeFile(path, m_report.toRtf());
    }
}
