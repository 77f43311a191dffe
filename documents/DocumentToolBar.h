#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QToolBar>
#include <functional>

class QAction;
class QLabel;
class PageView;

// The toolbar of the document windows (the DPS, the report preview, the template editor): one design for
// all. Each command has one icon, one Italian text, one set of keys and a tooltip naming the first key
// ("Stampa (Ctrl+P)"), and a fixed place: a window offers the commands it has and the bar lays them out in
// the order of Command, the groups apart. The commands that end the work with the document (save, print,
// close) are labelled beside their icons; the page and zoom commands sit around "Pagina i di n" and the
// zoom in percent.
//
// follow() hands the page and zoom commands and the two labels to a page view: the current page is the one
// a page command went to, or after a scroll the one across the middle of the view (the first at the top of
// the range, the last at its end).
class DocumentToolBar : public QToolBar
{
    Q_OBJECT
public:
    enum Command
    {
        Save,
        Print,
        PageSetup,
        FirstPage,
        PreviousPage,
        NextPage,
        LastPage,
        ZoomOut,
        ZoomIn,
        FitWidth,
        FitPage,
        FindNext,
        Close
    };

    // `names`: the commands the window has, with the object names of their actions.
    DocumentToolBar(QWidget* window, const QHash<Command, QString>& names);

    QAction* action(Command command) const { return m_actions.value(command); }
    // Runs `handler` when the command is triggered; an error it throws reaches the error box.
    void onTriggered(Command command, std::function<void()> handler);
    // Puts `field` (the find field) before the find command.
    void addFindField(QWidget* field);

    static QString text(Command command);
    static QList<QKeySequence> keys(Command command);
    // The text with the first key in parentheses, as the key reads on this desktop.
    static QString toolTip(Command command);

    // "Pagina i di n" (index 0-based); the page commands are enabled as the ends allow.
    void setPage(int index, int count);
    // "75%".
    void setZoom(qreal zoom);
    QLabel* pageLabel() const { return m_pageLabel; }
    QLabel* zoomLabel() const { return m_zoomLabel; }

    // The page and zoom commands act on `view` and the labels follow it. Fitting keeps the current page.
    void follow(PageView* view);
    int currentPage() const { return m_current; }
    // Scrolls page `index` (clamped) to the top of the view and makes it the current page.
    void showPage(int index);
    // Makes `index` the current page without scrolling (a found text was scrolled into view).
    void pageChanged(int index);

private:
    // A page command: showPage(), and in an editable view the caret to that page.
    void goToPage(int index);
    void followScroll();
    int pageCount() const;

    QHash<Command, QAction*> m_actions;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    PageView* m_view = nullptr;
    int m_current = 0;
    int m_count = 0;
    bool m_navigating = false; // a page command is scrolling: the page it chose stays current
};
