/*
 * Loads an RTF template into a QTextDocument shown by FieldTextEdit, cut into pages of the
 * template's body height, and saves it back. Toolbar commands reach the text through mergeFormat,
 * setList and indent, and fields stay whole on format and cut. The page bar works from
 * caretPage(), which divides the caret's layout height by m_pageHeight. The members are shared:
 * m_originalBytes, m_original, m_body and m_pageHeight are all set by load(). Before load() the
 * page count is 0, so page navigation does nothing, and save() writes the loaded bytes unchanged
 * until the text is edited.
 */
#include "TemplateEditor.h"

#include "DocumentToolBar.h"
#include "DocumentWindow.h"
#include "FieldTextEdit.h"
#include "WriteFile.h"

#include "core/Error.h"
#include "core/FileError.h"
#include "core/MessageBox.h"
#include "core/WholeFile.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

TemplateEditor::TemplateEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TemplateEditor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The editor exists before createToolBar(), whose actions connect to its slots (undo, redo,
    // copy, paste).
    Editor = new FieldTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // Creates FormatBar, EditBar and PageBar, which the layout adds next.
    createToolBar();
    layout->addWidget(FormatBar);
    auto* secondRow = new QHBoxLayout;
    secondRow->setContentsMargins(0, 0, 0, 0);
    secondRow->addWidget(EditBar);
    secondRow->addWidget(PageBar);
    secondRow->addStretch(1);
    layout->addLayout(secondRow);
    layout->addWidget(Editor, 1);

    auto* buttons = new QDialogButtonBox(this);
    OkBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Keeps the checked states, font and size of the toolbar in step with the text at the caret,
    // both when the format changes and when the caret moves.
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TemplateEditor::showFormat);
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TemplateEditor::showFormat);
    // Keeps the page bar's "page i of n" on the caret's page.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TemplateEditor::showPage);
    // As wide as the sheet or the toolbars, whichever is wider, as far as the screen allows.
    ensurePolished();
    // Space the window takes beyond the text: the margin and editor frame on both sides, plus a
    // vertical scroll bar. For example, margin 4, frame 1 and scroll bar 16 give 2*(4+1)+16 = 26.
    const int chrome = 2 * (layout->contentsMargins().left() + Editor->frameWidth()) +
                       Editor->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Editor);
    // Width of the wider toolbar row plus the layout margins on both sides.
    const int bars = std::max(FormatBar->sizeHint().width(), secondRow->sizeHint().width()) +
                     2 * layout->contentsMargins().left();
    // bars - chrome is the text width at which the window, chrome added, is as wide as the
    // toolbars. For example, bars 900 and chrome 26 give 874, which is used when it is wider than
    // the sheet.
    DocumentWindow::place(*this, parent, std::max<qreal>(DocumentWindow::kA4Width, bars - chrome), chrome);
}

TemplateEditor::~TemplateEditor()
{
    // The editor lets go of the document before the document goes.
    Editor->setDocument(new QTextDocument(Editor));
}

void TemplateEditor::load(const QString& path)
{
    // Throws before any member changes, so a failed load leaves the previous template in place.
    m_originalBytes = core::WholeFile::readOrThrow(path);
    // The loaded bytes are kept so that an unedited save writes them exactly.
    m_original = richtext::RtfDocument::fromRtf(m_originalBytes);
    richtext::RtfRendering rendering = richtext::RtfTextRenderer::render(m_original);
    m_body = std::move(rendering.body);
    // Cleared again after the editor takes the document, so that the wrap width, page height and
    // documentReplaced() do not count as an edit and isModified() stays false.
    m_body->setModified(false);
    // The text keeps the width it has on the page.
    const int width = qRound(rendering.page.textWidth());
    Editor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    Editor->setLineWrapColumnOrWidth(width);
    Editor->setDocument(m_body.get());
    // The height cuts the text into pages.
    m_pageHeight = rendering.bodyArea().height();
    Editor->setPageHeight(m_pageHeight);
    // Updates the page bar when typing pushes the text onto a new page, or removes one, without
    // the caret changing page.
    connect(m_body->documentLayout(), &QAbstractTextDocumentLayout::pageCountChanged, this,
            &TemplateEditor::showPage);
    Editor->documentReplaced();
    m_body->setModified(false);
    showPage();
}

int TemplateEditor::pageCount() const
{
    // Zero while there is no document or page height, which keeps caretPage() from dividing by
    // zero.
    return m_body && m_pageHeight > 0 ? m_body->pageCount() : 0;
}

int TemplateEditor::caretPage() const
{
    if (pageCount() == 0)
        return 0;
    // The caret's height in the text is its block's top plus the top of its line within the block.
    const QTextCursor caret = Editor->textCursor();
    const QTextBlock block = caret.block();
    const QTextLayout* text = block.layout();
    qreal y = m_body->documentLayout()->blockBoundingRect(block).top();
    if (text && text->lineCount() > 0) {
        // lineForTextPosition takes a position relative to the block, hence the subtraction.
        const QTextLine line = text->lineForTextPosition(caret.position() - block.position());
        if (line.isValid())
            y += line.y();
    }
    return std::clamp(int(y / m_pageHeight), 0, pageCount() - 1);
}

void TemplateEditor::showPage()
{
    PageBar->setPage(caretPage(), pageCount());
}

void TemplateEditor::goToPage(int index)
{
    const int count = pageCount();
    if (count == 0)
        return;
    // The clamp lets the page bar ask for caretPage() - 1 on the first page or caretPage() + 1 on
    // the last page without checking.
    index = std::clamp(index, 0, count - 1);
    QTextCursor caret(m_body.get());
    // The first page from the start, the last to the end (as Ctrl+Home and Ctrl+End go in any text),
    // the others from their first line.
    if (index == count - 1 && index > 0)
        caret.movePosition(QTextCursor::End);
    else if (index > 0)
        caret.setPosition(std::max(
            0, m_body->documentLayout()->hitTest(QPointF(0, index * m_pageHeight + 1), Qt::FuzzyHit)));
    Editor->setTextCursor(caret);
    // The page's top at the top of the view, as far as the scroll range allows.
    QScrollBar* v = Editor->verticalScrollBar();
    // cursorRect() is in viewport coordinates, so adding the scroll value gives its place in the
    // content. The line is put an eighth of the viewport below the top, and the scroll bar clamps
    // any value outside its range.
    v->setValue(Editor->cursorRect().top() + v->value() - Editor->viewport()->height() / 8);
    showPage();
}

bool TemplateEditor::isModified() const
{
    return m_body && m_body->isModified();
}

QTextDocument* TemplateEditor::document() const
{
    return m_body.get();
}

void TemplateEditor::save(const QString& path)
{
    // The bridge writer gets the loaded document alongside the edited text. writeFile replaces the
    // file only once the whole content is written.
    const QByteArray bytes =
        isModified() ? richtext::RtfTextWriter::write(*m_body, m_original) : m_originalBytes;
    writeFile(path, bytes);
}

void TemplateEditor::createToolBar()
{
    using Bar = DocumentToolBar;
    PageBar = new DocumentToolBar(this, {{Bar::FirstPage, QStringLiteral("FirstPageAct")},
                                         {Bar::PreviousPage, QStringLiteral("PreviousPageAct")},
                                         {Bar::NextPage, QStringLiteral("NextPageAct")},
                                         {Bar::LastPage, QStringLiteral("LastPageAct")}});
    PageBar->setObjectName(QStringLiteral("PageBar"));
    // Previous and next are relative to the caret's page, not to the last page shown, and goToPage
    // clamps both.
    PageBar->onTriggered(Bar::FirstPage, [this] { goToPage(0); });
    PageBar->onTriggered(Bar::PreviousPage, [this] { goToPage(caretPage() - 1); });
    PageBar->onTriggered(Bar::NextPage, [this] { goToPage(caretPage() + 1); });
    PageBar->onTriggered(Bar::LastPage, [this] { goToPage(pageCount() - 1); });

    FormatBar = new QToolBar(this);
    FormatBar->setObjectName(QStringLiteral("FormatBar"));

    FontName = new QFontComboBox(FormatBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FormatBar->addWidget(FontName);
    connect(FontName, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        mergeFormat(format);
    });
    FontSize = new QComboBox(FormatBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    // The list is only a choice of sizes: the box is editable, so any size can be typed.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->addItem(QString::number(size));
    FormatBar->addWidget(FontSize);
    connect(FontSize, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const qreal size = text.toDouble(&ok);
        // Ignores text that is not a number, and sizes of zero or less.
        if (!ok || size <= 0)
            return;
        QTextCharFormat format;
        format.setFontPointSize(size);
        mergeFormat(format);
    });

    // Two rows: character and paragraph formats above, lists, editing and search below.
    EditBar = new QToolBar(this);
    EditBar->setObjectName(QStringLiteral("EditBar"));
    QToolBar* bar = FormatBar;
    // bar is captured by reference, so reassigning it before the later add() calls sends those
    // actions to EditBar instead of FormatBar.
    const auto add = [&bar](const char* name, const QString& text, const QKeySequence& key = {}) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(text);
        action->setShortcut(key);
        return action;
    };
    ColorAct = add("ColorAct", QStringLiteral("Colore"));
    connect(ColorAct, &QAction::triggered, this, [this] {
        const QColor color =
            QColorDialog::getColor(Editor->textColor(), this, QStringLiteral("Colore del testo"));
        if (!color.isValid())
            return;
        QTextCharFormat format;
        format.setForeground(color);
        mergeFormat(format);
    });
    FormatBar->addSeparator();
    BoldAct = add("BoldAct", QStringLiteral("Grassetto"), QKeySequence::Bold);
    ItalicAct = add("ItalicAct", QStringLiteral("Corsivo"), QKeySequence::Italic);
    UnderlineAct = add("UnderlineAct", QStringLiteral("Sottolineato"), QKeySequence::Underline);
    for (QAction* a : {BoldAct, ItalicAct, UnderlineAct})
        a->setCheckable(true);
    connect(BoldAct, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    connect(ItalicAct, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    connect(UnderlineAct, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });
    FormatBar->addSeparator();
    AlignLeftAct = add("AlignLeftAct", QStringLiteral("Allinea a sinistra"));
    AlignCenterAct = add("AlignCenterAct", QStringLiteral("Centra"));
    AlignRightAct = add("AlignRightAct", QStringLiteral("Allinea a destra"));
    AlignJustifyAct = add("AlignJustifyAct", QStringLiteral("Giustifica"));
    // AlignAbsolute keeps left and right from swapping in right-to-left text.
    const QPair<QAction*, Qt::Alignment> alignments[] = {{AlignLeftAct, Qt::AlignLeft | Qt::AlignAbsolute},
                                                         {AlignCenterAct, Qt::AlignHCenter},
                                                         {AlignRightAct, Qt::AlignRight | Qt::AlignAbsolute},
                                                         {AlignJustifyAct, Qt::AlignJustify}};
    for (const auto& [action, alignment] : alignments) {
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, a = alignment] { Editor->setAlignment(a); });
    }
    bar = EditBar;
    BulletsAct = add("BulletsAct", QStringLiteral("Elenco puntato"));
    NumberingAct = add("NumberingAct", QStringLiteral("Elenco numerato"));
    IndentAct = add("IndentAct", QStringLiteral("Aumenta rientro"));
    OutdentAct = add("OutdentAct", QStringLiteral("Riduci rientro"));
    connect(BulletsAct, &QAction::triggered, this, [this] { setList(QTextListFormat::ListDisc); });
    connect(NumberingAct, &QAction::triggered, this, [this] { setList(QTextListFormat::ListDecimal); });
    connect(IndentAct, &QAction::triggered, this, [this] { indent(1); });
    connect(OutdentAct, &QAction::triggered, this, [this] { indent(-1); });
    EditBar->addSeparator();
    UndoAct = add("UndoAct", QStringLiteral("Annulla"));
    RedoAct = add("RedoAct", QStringLiteral("Ripristina"));
    CutAct = add("CutAct", QStringLiteral("Taglia"));
    CopyAct = add("CopyAct", QStringLiteral("Copia"));
    PasteAct = add("PasteAct", QStringLiteral("Incolla"));
    connect(UndoAct, &QAction::triggered, Editor, &QTextEdit::undo);
    connect(RedoAct, &QAction::triggered, Editor, &QTextEdit::redo);
    connect(CutAct, &QAction::triggered, this, [this] {
        // The selection is widened to whole fields first, so a cut never takes part of a field.
        Editor->setTextCursor(Editor->wholeFields(Editor->textCursor()));
        Editor->cut();
    });
    connect(CopyAct, &QAction::triggered, Editor, &QTextEdit::copy);
    connect(PasteAct, &QAction::triggered, Editor, &QTextEdit::paste);
    EditBar->addSeparator();
    FindAct = add("FindAct", QStringLiteral("Trova"), QKeySequence::Find);
    ReplaceAct = add("ReplaceAct", QStringLiteral("Sostituisci"), QKeySequence::Replace);
    connect(FindAct, &QAction::triggered, this, [this] { findDialog(false); });
    connect(ReplaceAct, &QAction::triggered, this, [this] { findDialog(true); });
}

void TemplateEditor::mergeFormat(const QTextCharFormat& format)
{
    // A format never splits a field. With no selection it applies to the word under the caret.
    QTextCursor cursor = Editor->wholeFields(Editor->textCursor());
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Also sets the format of the text typed next at the caret.
    Editor->mergeCurrentCharFormat(format);
}

void TemplateEditor::setList(int style)
{
    QTextCursor cursor = Editor->textCursor();
    // One edit block, so a single undo reverses the whole list change.
    cursor.beginEditBlock();
    if (QTextList* list = cursor.currentList(); list && list->format().style() == style) {
        // The same button again ends the list for these paragraphs.
        const int count = list->count();
        // Goes from the last item to the first because removing an item shifts the indexes of
        // those after it.
        for (int i = count - 1; i >= 0; --i) {
            const QTextBlock item = list->item(i);
            // Skips items outside the selection. An item at 10 with length 5 ends at 15, so a
            // selection starting at 15 skips it.
            if (item.position() + item.length() <= cursor.selectionStart() ||
                item.position() > cursor.selectionEnd())
                continue;
            list->remove(item);
            QTextCursor c(item);
            QTextBlockFormat f = c.blockFormat();
            // A paragraph leaving the list had its indent from the list, so its own indent is
            // reset to none.
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    } else {
        QTextListFormat format;
        format.setStyle(static_cast<QTextListFormat::Style>(style));
        // A list needs at least level 1. A paragraph already indented deeper keeps its depth.
        format.setIndent(std::max(1, cursor.blockFormat().indent()));
        cursor.createList(format);
    }
    cursor.endEditBlock();
}

void TemplateEditor::indent(int step)
{
    QTextCursor cursor = Editor->textCursor();
    cursor.beginEditBlock();
    // In a list the indent belongs to the list format, so every item of the list moves together,
    // and never below level 1. A plain paragraph stops at 0.
    if (QTextList* list = cursor.currentList()) {
        QTextListFormat format = list->format();
        format.setIndent(std::max(1, format.indent() + step));
        list->setFormat(format);
    } else {
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(std::max(0, format.indent() + step));
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void TemplateEditor::showFormat()
{
    const QTextCharFormat format = Editor->currentCharFormat();
    // Any weight from Bold up checks the button, so heavier weights count as bold too.
    BoldAct->setChecked(format.fontWeight() >= QFont::Bold);
    ItalicAct->setChecked(format.fontItalic());
    UnderlineAct->setChecked(format.fontUnderline());
    const QStringList families = format.fontFamilies().toStringList();
    // Font name and size change only when the format carries them, so an unset property leaves the
    // boxes as they were.
    if (!families.isEmpty())
        FontName->setCurrentText(families.first());
    if (format.fontPointSize() > 0)
        FontSize->setCurrentText(QString::number(format.fontPointSize()));
    const Qt::Alignment alignment = Editor->alignment();
    AlignLeftAct->setChecked(alignment & Qt::AlignLeft);
    AlignCenterAct->setChecked(alignment & Qt::AlignHCenter);
    AlignRightAct->setChecked(alignment & Qt::AlignRight);
    AlignJustifyAct->setChecked(alignment & Qt::AlignJustify);
}

bool TemplateEditor::findNext(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Searches forward from the caret. If nothing is found, it searches once more from the start,
    // and if that also fails the caret stays at the start.
    if (Editor->find(text))
        return true;
    QTextCursor start = Editor->textCursor();
    start.movePosition(QTextCursor::Start);
    Editor->setTextCursor(start);
    return Editor->find(text);
}

int TemplateEditor::replaceAll(const QString& text, const QString& replacement)
{
    if (text.isEmpty() || !m_body)
        return 0;
    int count = 0;
    // Works on the document directly, leaving the caret where it was. The edit block makes all the
    // replacements one undo step.
    QTextCursor edit(m_body.get());
    edit.beginEditBlock();
    QTextCursor found = m_body->find(text, 0);
    while (!found.isNull()) {
        bool inField = false;
        for (int p = found.selectionStart(); p < found.selectionEnd() && !inField; ++p)
            inField = Editor->fieldAt(p).second > Editor->fieldAt(p).first;
        if (!inField) {
            found.insertText(replacement);
            ++count;
        }
        // After insertText the cursor sits at the end of the replacement, so the search resumes
        // past it. Replacing "a" with "aa" therefore does not loop.
        found = m_body->find(text, found.selectionEnd());
    }
    edit.endEditBlock();
    return count;
}

void TemplateEditor::findDialog(bool replace)
{
    // A modal dialog on the stack. Its widgets are parented to it and go with it when it closes.
    QDialog dialog(this);
    dialog.setWindowTitle(replace ? QStringLiteral("Sostituisci") : QStringLiteral("Trova"));
    auto* form = new QFormLayout(&dialog);
    auto* what = new QLineEdit(&dialog);
    // The replacement box exists in both modes but is shown only for replace.
    auto* with = new QLineEdit(&dialog);
    form->addRow(QStringLiteral("Trova:"), what);
    if (replace)
        form->addRow(QStringLiteral("Sostituisci con:"), with);
    else
        with->hide();
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* next = buttons->addButton(QStringLiteral("Trova successivo"), QDialogButtonBox::ActionRole);
    QPushButton* all =
        replace ? buttons->addButton(QStringLiteral("Sostituisci tutto"), QDialogButtonBox::ActionRole)
                : nullptr;
    buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Finding keeps the dialog open, so the next click moves on to the following occurrence.
    connect(next, &QPushButton::clicked, &dialog, [this, what] {
        if (!findNext(what->text()))
            core::MessageBox::show(core::MessageBox::Information, core::MessageBox::applicationTitle(),
                                   QStringLiteral("Testo non trovato."));
    });
    if (all)
        connect(all, &QPushButton::clicked, &dialog, [this, what, with] {
            const int count = replaceAll(what->text(), with->text());
            core::MessageBox::show(core::MessageBox::Information, core::MessageBox::applicationTitle(),
                                   QStringLiteral("Sostituzioni effettuate: %1.").arg(count));
        });
    dialog.exec();
}
