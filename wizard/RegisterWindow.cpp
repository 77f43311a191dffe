/*
 * Holds the builders the register windows share. Each builder returns what it made, parented to
 * the window or a panel, so Qt owns it. A caller typically goes frame(), then a listPanel with
 * addGrid and a formScroll joined by addSplit, and lastly addButtons. The preview and export
 * actions take a `build` function, so each action lays out a fresh document.
 */
#include "RegisterWindow.h"

#include "RegisterFile.h"

#include "core/ErrorReport.h"
#include "documents/DocumentFiles.h"
#include "documents/ReportPreview.h"
#include "documents/WaitCursor.h"
#include "documents/WriteFile.h"
#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DataSource.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

void RegisterWindow::setUp(QDialog& window, const QString& objectName, const QString& caption)
{
    window.setObjectName(objectName);
    window.setWindowTitle(caption);
    // Enables the maximise button and removes the help button that dialogs get by default.
    window.setWindowFlag(Qt::WindowMaximizeButtonHint);
    window.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Set on the dialog, so every child not given its own font inherits it.
    window.setFont(QFont(QStringLiteral("Tahoma"), 8));
}

void RegisterWindow::place(QDialog& window, QWidget* parent)
{
    // With no screen found the dialog keeps whatever size it had.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Takes 92% of the available width, at most 1560 px, and 90% of the height. On a 1920 ×
        // 1040 area, 1766 is capped to 1560 and the height becomes 936.
        window.resize(qMin(available.width() * 92 / 100, 1560), available.height() * 90 / 100);
        // Centred only after resizing, since rect() must already have the new size.
        window.move(available.center() - window.rect().center());
    }
}

QVBoxLayout* RegisterWindow::frame(QDialog& window)
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    return layout;
}

QSplitter* RegisterWindow::addSplit(QDialog& window, QVBoxLayout* frame, QWidget* list, QWidget* form,
                                    int listShare, int formShare)
{
    auto* splitter = new QSplitter(Qt::Vertical, &window);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(list);
    splitter->addWidget(form);
    // The sizes act as proportions of the splitter's height: 2 and 3 give the list two fifths.
    splitter->setSizes({listShare, formShare});
    frame->addWidget(splitter, 1);
    return splitter;
}

RegisterWindow::ListPanel RegisterWindow::listPanel(QWidget* parent, const QString& title)
{
    // The heading layout starts without a parent and is taken over when added to the panel's
    // layout below.
    ListPanel result{new QWidget(parent), nullptr, new QHBoxLayout, nullptr};
    result.panel->setObjectName(QStringLiteral("ListPanel"));
    // Constructing the layout on the panel installs it as the panel's own layout.
    result.layout = new QVBoxLayout(result.panel);
    result.layout->setContentsMargins(0, 0, 0, 0);
    result.layout->setSpacing(2);
    result.title = new QLabel(title, result.panel);
    result.title->setObjectName(QStringLiteral("ElencoLabel"));
    QFont font = result.title->font();
    font.setBold(true);
    result.title->setFont(font);
    result.heading->addWidget(result.title);
    // Because the stretch follows the title, anything the window appends to heading lands at the
    // right.
    result.heading->addStretch(1);
    result.layout->addLayout(result.heading);
    return result;
}

QWidget* RegisterWindow::addGrid(const ListPanel& list, widgets::DBGrid* grid, widgets::DataSource* source,
                                 int minimumHeight)
{
    grid->setDataSource(source);
    grid->setFitColumns(true);
    grid->setMinimumHeight(minimumHeight);
    list.title->setBuddy(grid);
    // Stretch 1 gives the grid the panel's spare height below the heading.
    list.layout->addWidget(grid, 1);
    return list.panel;
}

QScrollArea* RegisterWindow::formScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("FormScroll"));
    // The form is resized to the viewport, so scroll bars appear only when the viewport is smaller
    // than the form's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

void RegisterWindow::chainTabs(const QList<QWidget*>& chain)
{
    // Each call orders one adjacent pair; a chain of fewer than two widgets changes nothing.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

QWidget* RegisterWindow::labelled(const QString& caption, QWidget* editor, QWidget* parent,
                                  const char* labelName, bool required)
{
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, cell);
    label->setObjectName(QLatin1String(labelName));
    if (required) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->setBuddy(editor);
    layout->addWidget(label);
    editor->setParent(cell);
    // A memo takes the height the cell gets; a one-line editor stays under its label.
    const bool tall = editor->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
    layout->addWidget(editor, tall ? 1 : 0);
    if (!tall)
        layout->addStretch(1);
    return cell;
}

widgets::DBMemo* RegisterWindow::memo(widgets::DataSource* source, const char* field, const char* name,
                                      int lines)
{
    auto* edit = new widgets::DBMemo(source, QLatin1String(field));
    edit->setObjectName(QLatin1String(name));
    // The minimum height is lines times the font's line spacing plus 10: 5 lines at 13 px spacing
    // need 75 px.
    edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * lines + 10);
    return edit;
}

RegisterWindow::Buttons RegisterWindow::addButtons(QDialog& window, QVBoxLayout* frame,
                                                   const std::function<void()>& preview,
                                                   const std::function<void()>& exportFile)
{
    auto* bar = new QWidget(&window);
    bar->setObjectName(QStringLiteral("ButtonBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The ampersands make Alt+A, Alt+E and Alt+H the buttons' mnemonics.
    Buttons result{new QPushButton(QStringLiteral("&Anteprima"), bar),
                   new QPushButton(QStringLiteral("&Esporta…"), bar),
                   new QPushButton(QStringLiteral("C&hiudi"), bar)};
    result.preview->setObjectName(QStringLiteral("AnteprimaBtn"));
    result.exportFile->setObjectName(QStringLiteral("EsportaBtn"));
    result.close->setObjectName(QStringLiteral("ChiudiBtn"));
    for (QPushButton* b : {result.preview, result.exportFile, result.close}) {
        // Enter in a field must not press a button: the memos take it as a new line, the rest ignore it.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
    }
    // The lambdas copy the std::function objects, so the caller's arguments need not outlive this
    // call. guarded routes anything they throw to the error box rather than out of the slot.
    QObject::connect(result.preview, &QPushButton::clicked, &window, core::guarded([preview] { preview(); }));
    QObject::connect(result.exportFile, &QPushButton::clicked, &window,
                     core::guarded([exportFile] { exportFile(); }));
    // Chiudi closes the dialog through accept, so the caller's exec returns Accepted.
    QObject::connect(result.close, &QPushButton::clicked, &window, &QDialog::accept);
    frame->addWidget(bar);
    return result;
}

void RegisterWindow::preview(QWidget* window, const QString& caption,
                             const std::function<report::TableDocument()>& build)
{
    std::unique_ptr<ReportPreview> preview;
    {
        const WaitCursor wait;
        preview = std::make_unique<ReportPreview>(TableDocumentExport::prepare(build()), window, caption);
    }
    preview->exec();
}

void RegisterWindow::exportAsked(const QString& dialogCaption, const QString& documentName,
                                 const std::function<report::TableDocument()>& build)
{
    const std::optional<RegisterFile::Choice> choice = RegisterFile::ask(dialogCaption, documentName);
    // A cancelled dialog leaves nothing to do, and build is never called.
    if (choice)
        exportTo(choice->path, choice->format, build);
}

void RegisterWindow::exportTo(const QString& path, TableDocumentExport::Format format,
                              const std::function<report::TableDocument()>& build)
{
    // The wait cursor lasts to the end of the function, over building, writing and remembering.
    const WaitCursor wait;
    writeFile(path, TableDocumentExport::write(build(), format));
    // Reached only when writing did not throw, so the folder of a failed write is not remembered.
    DocumentFiles::remember(path);
}
