#include "HelpView.h"

#include "core/Resources.h"
#include "core/Text1252.h"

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
    setHtml(core::Text1252::decode(*bytes));
    clearHistory();
    m_resource = name;
    return true;
}
