#pragma once

#include "report/ReportEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;
class QPrinter;
class DocumentToolBar;
class PageView;

namespace richtext {
class RtfPagedLayout;
}

// The window in which a prepared report is shown before it is printed or saved: its pages, read-only, on
// a grey desk, opened fitting the page width; a toolbar to go from page to page, zoom, find a text, print
// a range of pages, save as RTF, HTML or PDF and close. Meant to be run modally (exec()).
//
// The toolbar is the document windows' (DocumentToolBar) and every command works from the keyboard: Page
// Up/Down (as Ctrl+Page Up/Down) and Ctrl+Home/End go from page to page, Ctrl+F reaches the find field
// (Enter or F3 find the next occurrence), Ctrl+P prints, Ctrl+S saves, Ctrl+plus and Ctrl+minus zoom, Esc
// closes.
//
// `documentName` is what saving proposes as the file's name and the print job's name (DocumentFiles); the
// report's title when empty.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(report::PreparedReport report, QWidget* parent = nullptr,
                           const QString& documentName = QString());
    ~ReportPreview() override;

    // The page in view (0-based): the one a page command went to, or after a scroll the one across the
    // middle of the view (the first at the top of the range, the last at its end).
    int currentPage() const;
    int pageCount() const;
    // Scrolls page `index` (clamped) to the top of the view and makes it the current page.
    void showPage(int index);

    // Selects the next occurrence of the find field's text in the body, ignoring case, after the selected
    // one (or from the top of the current page), wrapping past the end, and scrolls it to the middle of the
    // view; tells the user when there is none. Headers and footers are not searched.
    void findNext();

    // Toolbar commands. Errors are thrown as core::Error; the toolbar shows them in the error box.
    void print();
    void save();

    // The system's print dialog, with the page range and the current page offered; tests answer it. True
    // means print what the printer's print range says.
    std::function<bool(QPrinter&)> PrintDialog;

    const richtext::RtfPagedLayout& pagedLayout() const { return *m_layout; }
    const QString& documentName() const { return m_documentName; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createToolBar();
    QPrinter& printer();

    report::PreparedReport m_report; // title and the two writers; the rendering moved into m_layout
    QString m_documentName;
    std::unique_ptr<richtext::RtfPagedLayout> m_layout;
    std::unique_ptr<QPrinter> m_printer;
    PageView* m_view = nullptr;
    DocumentToolBar* m_toolBar = nullptr;
    QLineEdit* m_find = nullptr;
    bool m_shown = false;
};
