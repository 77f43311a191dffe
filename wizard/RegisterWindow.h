#pragma once

#include "reports/TableDocumentExport.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QPushButton;
class QSplitter;
class QWidget;

namespace widgets {
class DataSource;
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

    // The list above the form, neither collapsible, sharing the height `listShare` to `formShare` whatever
    // the editors would prefer.
    static QSplitter* split(QWidget* parent, QWidget* list, QWidget* form, int listShare, int formShare);
    // Tab walks `chain` in its order.
    static void chainTabs(const QList<QWidget*>& chain);

    // A label over its editor, bold when the item is required; the label's mnemonic reaches the editor.
    static QWidget* labelled(const QString& caption, QWidget* editor, QWidget* parent, const char* labelName,
                             bool required = false);
    // A memo at least `lines` lines high.
    static widgets::DBMemo* memo(widgets::DataSource* source, const char* field, const char* name, int lines);

    // Anteprima, Esporta… and Chiudi at the right of `bar`; Chiudi accepts `window`, the other two do
    // `preview` and `exportFile` (their errors reach the error box).
    struct Buttons
    {
        QPushButton* preview;
        QPushButton* exportFile;
        QPushButton* close;
    };
    static Buttons buttons(QDialog& window, QWidget* bar, const std::function<void()>& preview,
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
