/*
 * Builds the document toolbar from one static table of commands, adding only those the window
 * names and keeping the groups apart. Once follow() is called, it keeps the page and zoom labels
 * and the page buttons in step with a PageView. The current page is set either by a page command,
 * through showPage() and goToPage(), or by scrolling, through followScroll(). m_navigating keeps a
 * command's own scroll from overriding the page that command chose. Fitting saves the current page
 * before changing the zoom so that it can show that page again.
 */
#include "DocumentToolBar.h"

#include "PageView.h"
#include "ToolIcon.h"

#include "core/ErrorReport.h"
#include "richtext/qt/RtfPagedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// One row of the table: the command, its Italian text as UTF-8 (the ellipsis is multibyte, hence
// fromUtf8), the icon names and the style pixmap handed to ToolIcon::get, and two layout flags.
struct CommandInfo
{
    DocumentToolBar::Command command;
    const char* text;
    std::initializer_list<const char*> icons; // freedesktop names, the first the theme has
    QStyle::StandardPixmap fallback;
    bool labelled;  // text beside the icon
    bool separated; // a separator before it, when a command of the group before is there
};

// The one order of the bar.
const CommandInfo kCommands[] = {
    {DocumentToolBar::Save, "Salva…", {"document-save"}, QStyle::SP_DialogSaveButton, true, false},
    {DocumentToolBar::Print, "Stampa…", {"document-print"}, QStyle::SP_FileIcon, true, false},
    {DocumentToolBar::PageSetup,
     "Imposta stampante…",
     {"document-page-setup", "document-properties"},
     QStyle::SP_FileDialogDetailedView,
     false,
     false},
    {DocumentToolBar::FirstPage,
     "Prima pagina",
     {"go-first-view-page", "go-first"},
     QStyle::SP_MediaSkipBackward,
     false,
     true},
    {DocumentToolBar::PreviousPage,
     "Pagina precedente",
     {"go-previous-view-page", "go-previous"},
     QStyle::SP_MediaSeekBackward,
     false,
     false},
    {DocumentToolBar::NextPage,
     "Pagina successiva",
     {"go-next-view-page", "go-next"},
     QStyle::SP_MediaSeekForward,
     false,
     false},
    {DocumentToolBar::LastPage,
     "Ultima pagina",
     {"go-last-view-page", "go-last"},
     QStyle::SP_MediaSkipForward,
     false,
     false},
    {DocumentToolBar::ZoomOut, "Riduci", {"zoom-out"}, QStyle::SP_ArrowDown, false, true},
    {DocumentToolBar::ZoomIn, "Ingrandisci", {"zoom-in"}, QStyle::SP_ArrowUp, false, false},
    {DocumentToolBar::FitWidth,
     "Adatta alla larghezza",
     {"zoom-fit-width"},
     QStyle::SP_ToolBarHorizontalExtensionButton,
     false,
     false},
    {DocumentToolBar::FitPage,
     "Pagina intera",
     {"zoom-fit-page", "zoom-fit-height", "zoom-fit-best"},
     QStyle::SP_ToolBarVerticalExtensionButton,
     false,
     false},
    {DocumentToolBar::FindNext,
     "Trova successivo",
     {"go-down-search", "edit-find"},
     QStyle::SP_FileDialogContentsView,
     false,
     true},
    {DocumentToolBar::Close, "Chiudi", {"window-close"}, QStyle::SP_DialogCloseButton, true, true},
};

// kCommands has a row for each of the thirteen Command values, so find_if finds one for any value
// of the enum.
const CommandInfo& info(DocumentToolBar::Command command)
{
    return *std::find_if(std::begin(kCommands), std::end(kCommands),
                         [command](const CommandInfo& i) { return i.command == command; });
}

} // namespace

DocumentToolBar::DocumentToolBar(QWidget* window, const QHash<Command, QString>& names) : QToolBar(window)
{
    setObjectName(QStringLiteral("documentToolBar"));
    setMovable(false);
    // Tracks whether the current group got an action. A separator goes in only after a group that
    // has one, so a group the window lacks leaves no leading or doubled separator.
    bool groupHasCommand = false;
    for (const CommandInfo& c : kCommands) {
        if (c.separated && groupHasCommand) {
            addSeparator();
            groupHasCommand = false;
        }
        // The zoom in percent stands between its two buttons, the page number between the page buttons.
        if (c.command == ZoomIn && names.contains(ZoomOut)) {
            // Added when ZoomIn's turn comes and ZoomOut exists, so the label sits right after the
            // ZoomOut button. A window without ZoomOut has no zoom label, and setZoom then does
            // nothing.
            m_zoomLabel = new QLabel(this);
            m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
            m_zoomLabel->setAlignment(Qt::AlignCenter);
            m_zoomLabel->setToolTip(QStringLiteral("Ingrandimento"));
            // Room for "000%" plus 12 pixels, so zooms of up to three digits do not widen the
            // label.
            m_zoomLabel->setMinimumWidth(
                m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("000%")) + 12);
            addWidget(m_zoomLabel);
        }
        if (c.command == NextPage && names.contains(PreviousPage)) {
            m_pageLabel = new QLabel(this);
            m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
            m_pageLabel->setAlignment(Qt::AlignCenter);
            addWidget(m_pageLabel);
        }
        // A command the window does not name gets no action; action() returns null for it, and
        // every caller checks for that.
        if (!names.contains(c.command))
            continue;
        groupHasCommand = true;
        QAction* action = addAction(ToolIcon::get(c.icons, c.fallback, *window), QString::fromUtf8(c.text));
        action->setObjectName(names.value(c.command));
        action->setShortcuts(keys(c.command));
        action->setToolTip(toolTip(c.command));
        // Only Save, Print and Close have the labelled flag set, so only they show their text
        // beside the icon.
        if (c.labelled)
            if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_actions.insert(c.command, action);
    }
    // Starts at "Pagina 0 di 0" with all four page commands disabled, and at "100%".
    setPage(0, 0);
    setZoom(1.0);
}

QString DocumentToolBar::text(Command command)
{
    return QString::fromUtf8(info(command).text);
}

QList<QKeySequence> DocumentToolBar::keys(Command command)
{
    switch (command) {
    case Save:
        return {QKeySequence::Save};
    case Print:
        return {QKeySequence::Print};
    case FirstPage:
        return {QKeySequence(Qt::CTRL | Qt::Key_Home)};
    case PreviousPage:
        return {QKeySequence(Qt::CTRL | Qt::Key_PageUp)};
    case NextPage:
        return {QKeySequence(Qt::CTRL | Qt::Key_PageDown)};
    case LastPage:
        return {QKeySequence(Qt::CTRL | Qt::Key_End)};
    case ZoomOut:
        return {QKeySequence::ZoomOut};
    case ZoomIn:
        // Ctrl and the key of "+" without Shift, as on most keyboards it is typed.
        return {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    case FindNext:
        return {QKeySequence(Qt::Key_F3)};
    case Close:
        return {QKeySequence(Qt::Key_Escape)};
    case PageSetup:
    case FitWidth:
    case FitPage:
        // These three commands have no keys, so their tooltip is the text alone.
        break;
    }
    return {};
}

QString DocumentToolBar::toolTip(Command command)
{
    // The ellipsis says that a dialog follows; the tooltip names the command alone.
    QString tip = text(command);
    // For example, "Stampa…" loses its ellipsis and gains the first key in the desktop's native
    // text, in parentheses.
    if (tip.endsWith(u'…'))
        tip.chop(1);
    const QList<QKeySequence> k = keys(command);
    if (!k.isEmpty())
        tip += QStringLiteral(" (%1)").arg(k.first().toString(QKeySequence::NativeText));
    return tip;
}

void DocumentToolBar::onTriggered(Command command, std::function<void()> handler)
{
    if (QAction* a = action(command))
        connect(a, &QAction::triggered, this, core::guarded(std::move(handler)));
}

void DocumentToolBar::addFindField(QWidget* field)
{
    if (QAction* next = action(FindNext))
        insertWidget(next, field);
    else
        addWidget(field);
}

void DocumentToolBar::setPage(int index, int count)
{
    // A negative index counts as page 0; the count is stored as given.
    m_current = std::max(0, index);
    m_count = count;
    if (m_pageLabel) {
        // Shows page 0 while there are no pages ("Pagina 0 di 0"); with 5 pages and index 2 it
        // shows "Pagina 3 di 5".
        const QString text = QStringLiteral("Pagina %1 di %2").arg(count > 0 ? m_current + 1 : 0).arg(count);
        m_pageLabel->setText(text);
        // Wide enough for the longest label, so that the bar does not shift while paging nor grow when
        // the pages are counted (up to 999) after the window took its size.
        m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(
                                         QStringLiteral("Pagina %1 di %1").arg(std::max(count, 999))) +
                                     16);
    }
    // For example, index 0 of 3 disables First and Previous and enables Next and Last; a single
    // page disables all four.
    const bool before = m_current > 0, after = m_current + 1 < count;
    for (const auto& [command, enabled] :
         {std::pair{FirstPage, before}, {PreviousPage, before}, {NextPage, after}, {LastPage, after}})
        if (QAction* a = action(command))
            a->setEnabled(enabled);
}

void DocumentToolBar::setZoom(qreal zoom)
{
    if (m_zoomLabel)
        m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
}

int DocumentToolBar::pageCount() const
{
    // No view, or a view without a paged layout, counts as no pages.
    return m_view && m_view->pagedLayout() ? m_view->pagedLayout()->pageCount() : 0;
}

void DocumentToolBar::follow(PageView* view)
{
    m_view = view;
    onTriggered(FirstPage, [this] { goToPage(0); });
    onTriggered(PreviousPage, [this] { goToPage(m_current - 1); });
    onTriggered(NextPage, [this] { goToPage(m_current + 1); });
    // With no pages this asks for page -1, which showPage() clamps to 0.
    onTriggered(LastPage, [this] { goToPage(pageCount() - 1); });
    onTriggered(ZoomIn, [this] { m_view->zoomIn(); });
    onTriggered(ZoomOut, [this] { m_view->zoomOut(); });
    onTriggered(FitWidth, [this] {
        // The page is saved before fitting, because the zoom change runs followScroll(), which may
        // move m_current to whichever page then crosses the middle of the view.
        const int page = m_current;
        m_view->fitWidth();
        showPage(page);
    });
    onTriggered(FitPage, [this] {
        const int page = m_current;
        m_view->fitHeight();
        showPage(page);
    });
    // A range change also recounts the page, because a zoom or relayout can move the pages under
    // an unchanged scroll value.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DocumentToolBar::followScroll);
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DocumentToolBar::followScroll);
    connect(view, &PageView::zoomChanged, this, [this](qreal zoom) {
        setZoom(zoom);
        followScroll();
    });
    setZoom(view->zoom());
    // Starts the page label at the first page of the view's current count.
    pageChanged(0);
}

void DocumentToolBar::showPage(int index)
{
    if (!m_view)
        return;
    // Clamps to [0, count-1], or to 0 when there are no pages: with 4 pages, 7 becomes 3 and -1
    // becomes 0.
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    // The view's scroll fires followScroll(), which returns while this flag is set. The page asked
    // for therefore stays current even where the scroll stops at the end of the range, or where
    // the middle of the view lies on another page.
    m_navigating = true;
    m_view->showPage(index);
    m_navigating = false;
    pageChanged(index);
}

void DocumentToolBar::goToPage(int index)
{
    showPage(index);
    // Where the text can be edited the caret goes along: to the top of the page, and on the last page to
    // the end, so that Ctrl+Home and Ctrl+End keep their meaning in the text.
    const richtext::RtfPagedLayout* layout = m_view ? m_view->pagedLayout() : nullptr;
    const int count = pageCount();
    if (!layout || m_view->isReadOnly() || count == 0)
        return;
    // Takes the clamped index that showPage() left in m_current.
    index = m_current;
    QTextDocument* body = layout->body();
    QTextCursor caret(body);
    // Page 0 keeps the new cursor at position 0, the start of the document; on any other last page
    // the caret goes to the document's end.
    if (index == count - 1 && index > 0)
        caret.movePosition(QTextCursor::End);
    else if (index > 0)
        // a hair below the slice's top, which is also the foot of the last line of the page before
        caret.setPosition(std::max(
            0, body->documentLayout()->hitTest(QPointF(0, layout->sliceTop(index) + 0.5), Qt::FuzzyHit)));
    // Moving the caret can scroll the view; the flag keeps that scroll from changing the page just
    // chosen.
    m_navigating = true;
    m_view->setTextCursor(caret);
    m_navigating = false;
}

void DocumentToolBar::pageChanged(int index)
{
    setPage(index, pageCount());
}

void DocumentToolBar::followScroll()
{
    // Ignored while a page command is scrolling, and before follow() has given a view.
    if (m_navigating || !m_view)
        return;
    const QScrollBar* v = m_view->verticalScrollBar();
    // At the top of the range the first page is current and at the bottom the last, whatever lies
    // across the middle of the view.
    if (v->value() == v->minimum())
        pageChanged(0);
    else if (v->value() == v->maximum())
        pageChanged(pageCount() - 1);
    else
        pageChanged(m_view->pageAt(m_view->viewport()->height() / 2.0));
}
