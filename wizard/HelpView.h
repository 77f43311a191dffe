#pragma once

#include <QTextBrowser>

// An HTML viewer for the help documents embedded in the program (type "MYDATATYPE"): no border, no
// history, selectable text, a sans-serif face for documents whose fonts are missing. Relative image
// references resolve against the current directory, which the main window makes the program folder. Links are
// not followed inside the viewer; a click is reported by linkClicked().
class HelpView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpView(QWidget* parent = nullptr);

    // Replaces the document with the named resource. A missing or empty resource leaves the view as it was
    // and returns false.
    bool showResource(const QString& name);

    // The name of the resource shown last; empty before the first one.
    const QString& resourceName() const { return m_resource; }

signals:
    void linkClicked(const QUrl& url);

private:
    void keepCellHeights(const QString& html);

    QString m_resource;
};
