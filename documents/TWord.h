#pragma once

#include "core/FormStorage.h"
#include "richtext/RtfDocument.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class DocumentToolBar;
class PageView;
class Ruler;
class TDMMain;

namespace richtext {
class RtfPagedLayout;
}

// The document window of one generation: the composed DPS on sheets, where it can still be edited, zoomed,
// saved and printed. The generated document lives as long as the window and is never stored unless the
// user saves it.
//
// The model (document()) is what generation loads and composes; the view is rendered from it once, when
// composition ends or when the window is first shown. Saving as RTF writes the model byte for byte while
// the text is unedited, and the edited text through the bridge's writer afterwards.
class TWord : public QDialog
{
    Q_OBJECT
public:
    explicit TWord(TDMMain& dm, QWidget* parent = nullptr);
    ~TWord() override;

    static const QString& caption();

    richtext::RtfDocument& document() { return m_document; }

    // Fills the loaded template (fields, lists, tables) under the wait cursor, then renders it.
    void ComposeDPS();
    // The text of one merge field for the composition; false for a name that is not one of ours.
    bool WPMailMergeGetText(const QString& fieldName, QString& contents);

    // Whether the text was changed since it was shown.
    bool isEdited() const;
    // Whether it was changed since it was shown or last saved: closing the window would lose that.
    bool hasUnsavedEdits() const;

    // Toolbar commands. Errors are thrown as core::Error. Save() is false when the user cancelled. Save and
    // print propose the document's name (DocumentFiles::dpsName()), which is also the print job's name.
    bool Save();
    void Print();
    void PrintSetup();

    // The system's print dialog and page-setup dialog; tests answer them. True means go on.
    std::function<bool(QPrinter&)> PrintDialog;
    std::function<bool(QPrinter&)> PageSetupDialog;

    DocumentToolBar* WPToolBar2;
    QWidget* Panel1;
    Ruler* WPRuler1;
    PageView* WP;
    QAction* SaveAct;
    QAction* PrintAct;
    QAction* PrintSetupAct;
    QAction* FitWidthAct;
    QAction* FitHeightAct;
    QAction* ZoomInAct;
    QAction* ZoomOutAct;
    QAction* FirstPageAct;
    QAction* PreviousPageAct;
    QAction* NextPageAct;
    QAction* LastPageAct;
    QAction* CloseAct;

    richtext::RtfPagedLayout* pagedLayout() const { return m_layout.get(); }

    // Declared last: its destroy-time save reads the window's placement.
    core::FormStorage FS;

    // Esc, the window's close button: a document edited and not saved is not thrown away unasked. The
    // user saves it (closing once it is saved), closes without saving, or stays.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void createToolBars();
    void render();
    QPrinter& printer();

    TDMMain& m_dm;
    richtext::RtfDocument m_document;
    std::unique_ptr<richtext::RtfPagedLayout> m_layout;
    std::unique_ptr<QPrinter> m_printer;
    int m_savedRevision = -1; // the body's revision when it was last saved
    int m_shownRevision = -1;
};
