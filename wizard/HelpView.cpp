#include "HelpView.h"

#include "core/Resources.h"
#include "core/Text1252.h"
#include "richtext/qt/TextTables.h"

#include <QRegularExpression>

HelpView::HelpView(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The documents ask for Tahoma or Verdana. Where neither is installed Qt chooses a face by the style
    // hint of the font they are resolved against, the document's default font; QTextEdit overwrites that
    // with the widget's own font at every font change, so the hint is set on the widget's font, where it
    // survives: the fallback is sans-serif from the first document on, never serif.
    QFont proportional(QStringLiteral("Tahoma"));
    proportional.setStyleHint(QFont::SansSerif);
    setFont(proportional);
    document()->setDefaultStyleSheet(
        QStringLiteral("pre, code, tt, kbd, samp { font-family: \"Courier New\", monospace; }"));
    connect(this, &QTextBrowser::anchorClicked, this, &HelpView::linkClicked);
}

bool HelpView::showResource(const QString& name)
{
    const std::optional<QByteArray> bytes = core::Resources::find(QStringLiteral("MYDATATYPE"), name);
    if (!bytes)
        return false;
    // No base address: relative references resolve against the current directory.
    setSource(QUrl());
    const QString html = core::Text1252::decode(*bytes);
    setHtml(html);
    keepCellHeights(html);
    clearHistory();
    m_resource = name;
    return true;
}

// Qt's HTML reader drops the height of a table cell, which the documents use for a page-high white sheet
// (the welcome page's 700 pixels) on a grey ground. The height of each table's first cell becomes the
// table's own, which the layout keeps; tables are matched to their tags in document order.
void HelpView::keepCellHeights(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral(R"re(<(/?)(table|td)\b([^>]*)>)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression height(QStringLiteral(R"re(\bheight\s*=\s*"?(\d+)"?)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<int> heights; // per table, in the order of their tags; 0 for none
    QList<int> open;    // indexes into heights of the tables not yet closed
    QList<bool> seenCell;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const bool table = m.captured(2).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        if (table && !closing) {
            open.append(int(heights.size()));
            heights.append(0);
            seenCell.append(false);
        } else if (table && !open.isEmpty()) {
            open.removeLast();
        } else if (!table && !closing && !open.isEmpty() && !seenCell[open.last()]) {
            seenCell[open.last()] = true;
            const QRegularExpressionMatch h = height.match(m.captured(3));
            if (h.hasMatch())
                heights[open.last()] = h.captured(1).toInt();
        }
    }
    const QList<QTextTable*> tables = richtext::TextTables::in(document()->rootFrame());
    for (qsizetype i = 0; i < tables.size() && i < heights.size(); ++i) {
        if (heights[i] <= 0)
            continue;
        QTextTableFormat format = tables[i]->format();
        format.setHeight(QTextLength(QTextLength::FixedLength, heights[i]));
        tables[i]->setFormat(format);
    }
}
