#pragma once

#include "reports/TableDocumentExport.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QVBoxLayout;
class QWidget;

namespace widgets {
class DataSource;
class DBGrid;
class DBMemo;
} // namespace widgets

// What the register windows (TRegistroTrattamenti, TRegistroViolazioni) share: their frame and placement,
// the list over the form, the label-over-editor cells, the button bar, and the preview and export of the
// document they show. The document is built afresh for every action, after the window posted its edits.
class RegisterWindow
{
public:
    // Title, a maximise button and no help button, and the pages' font.
    static void setUp(QDialog& window, const QString& objectName, const QString& caption);
    // The opening size suits the screen of `parent` (the primary one without a parent); a placement the
    // user left is restored over it when shown.
    static void place(QDialog& window, QWidget* parent);

    // The window's own layout, top to bottom: what the window adds, the list and form (addSplit), the
    // buttons (addButtons).
    static QVBoxLayout* frame(QDialog& window);
    // The list above the form, neither collapsible, sharing the height `listShare` to `formShare` whatever
    // the editors would prefer; it takes the height the frame leaves.
    static QSplitter* addSplit(QDialog& window, QVBoxLayout* frame, QWidget* list, QWidget* form,
                               int listShare, int formShare);

    // The list's panel: a heading of the bold `title` (its mnemonic to be given a buddy, the list) with room
    // at its right for what the window adds to `heading`, over what it adds to `layout`.
    struct ListPanel
    {
        QWidget* panel;
        QVBoxLayout* layout;
        QHBoxLayout* heading;
        QLabel* title;
    };
    static ListPanel listPanel(QWidget* parent, const QString& title);
    // The list's grid, on `source`, fitting its columns to the width, under the heading and the buddy of its
    // title, at least `minimumHeight` high. Returns the panel.
    static QWidget* addGrid(const ListPanel& list, widgets::DBGrid* grid, widgets::DataSource* source,
                            int minimumHeight);
    // The frameless area that scrolls the form when the window is too low for its editors' least heights.
    static QScrollArea* formScroll(QWidget* parent);
    // Tab walks `chain` in its order.
    static void chainTabs(const QList<QWidget*>& chain);

    // A label over its editor, bold when the item is required; the label's mnemonic reaches the editor.
    static QWidget* labelled(const QString& caption, QWidget* editor, QWidget* parent, const char* labelName,
                             bool required = false);
    // A memo at least `lines` lines high.
    static widgets::DBMemo* memo(widgets::DataSource* source, const char* field, const char* name, int lines);

    // Anteprima, Esporta… and Chiudi at the right of a bar at the foot of the frame; Chiudi accepts
    // `window`, the other two do `preview` and `exportFile` (their errors reach the error box).
    struct Buttons
    {
        QPushButton* preview;
        QPushButton* exportFile;
        QPushButton* close;
    };
    static Buttons addButtons(QDialog& window, QVBoxLayout* frame, const std::function<void()>& preview,
                              const std::function<void()>& exportFile);

    // The document of `build` in the report preview, titled `caption`, over `window`.
    static void preview(QWidget* window, const QString& caption,
                        const std::function<report::TableDocument()>& build);
    // The file dialog (RegisterFile, captioned `dialogCaption`, proposing `documentName`), then the document
    // of `build` written there; nothing when the user cancels.
    static void exportAsked(const QString& dialogCaption, const QString& documentName,
                            const std::function<report::TableDocument()>& build);
    // The document of `build` written to `path` in `format`, and its folder remembered for the next dialog.
    static void exportTo(const QString& path, TableDocumentExport::Format format,
                         const std::function<report::TableDocument()>& build);
};
