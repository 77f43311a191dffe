#include "HelpView.h"

#include "core/Resources.h"
#include "core/Text1252.h"

HelpView::HelpView(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    // For documents that name no font of their own.
    QFont proportional(QStringLiteral("Times New Roman"));
    proportional.setStyleHint(QFont::Serif);
    document()->setDefaultFont(proportional);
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
