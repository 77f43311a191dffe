#pragma once

#include "richtext/RtfDocument.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QTextCharFormat;
class QTextDocument;
class QToolBar;
class DocumentToolBar;
class FieldTextEdit;

// The editor of the DPS template: the template's text with its bookmarks shown as markers and its merge
// fields as shaded fields that stay whole, a formatting toolbar, "OK" and "Annulla". Whichever button closes
// it, the caller decides what is kept: save() writes what the editor holds.
//
// The text is cut into pages of the template's body height, as it prints (without the header and footer),
// and the document windows' toolbar (DocumentToolBar) goes from page to page and shows "Pagina i di n" of
// the caret.
class TemplateEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateEditor(QWidget* parent = nullptr);
    ~TemplateEditor() override;

    // Reads the template file (RTF). Throws core::Error when it cannot be opened or read.
    void load(const QString& path);
    // Writes the text as RTF over `path`: the loaded bytes when nothing was changed, the edited text written
    // by the bridge otherwise. Throws core::Error when the file cannot be written; it then keeps its content.
    void save(const QString& path);

    bool isModified() const;
    QTextDocument* document() const;

    FieldTextEdit* Editor;
    QToolBar* FormatBar;
    QToolBar* EditBar;
    DocumentToolBar* PageBar;
    QFontComboBox* FontName;
    QComboBox* FontSize;
    QAction* ColorAct;
    QAction* BoldAct;
    QAction* ItalicAct;
    QAction* UnderlineAct;
    QAction* AlignLeftAct;
    QAction* AlignCenterAct;
    QAction* AlignRightAct;
    QAction* AlignJustifyAct;
    QAction* BulletsAct;
    QAction* NumberingAct;
    QAction* IndentAct;
    QAction* OutdentAct;
    QAction* UndoAct;
    QAction* RedoAct;
    QAction* CutAct;
    QAction* CopyAct;
    QAction* PasteAct;
    QAction* FindAct;
    QAction* ReplaceAct;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // The page (0-based) the caret is on, and the number of pages.
    int caretPage() const;
    int pageCount() const;

    // Finds the next occurrence after the caret, wrapping to the start once; false when there is none.
    bool findNext(const QString& text);
    // Replaces every occurrence outside merge fields; the count of replacements.
    int replaceAll(const QString& text, const QString& replacement);

private:
    void createToolBar();
    void mergeFormat(const QTextCharFormat& format);
    void setList(int style);
    void indent(int step);
    void showFormat();
    void findDialog(bool replace);
    void goToPage(int index);
    void showPage();

    richtext::RtfDocument m_original;
    QByteArray m_originalBytes;
    std::unique_ptr<QTextDocument> m_body;
    qreal m_pageHeight = 0; // the body's height on a page, 0 before a template is loaded
};
