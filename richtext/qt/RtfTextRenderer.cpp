#include "RtfTextRenderer.h"

#include "richtext/RtfDocument.h"

namespace richtext {

RtfRendering RtfTextRenderer::render(const RtfDocument& document)
{
    return render(document.toRtf());
}

RtfRendering RtfTextRenderer::render(const QByteArray& rtf)
{
    RtfRendering out;
    out.body = std::make_unique<QTextDocument>();
    out.header = std::make_unique<QTextDocument>();
    out.footer = std::make_unique<QTextDocument>();
    out.body->setPlainText(QString::fromLatin1(rtf));
    return out;
}

void RtfTextRenderer::installFontSubstitutes() {}

} // namespace richtext
