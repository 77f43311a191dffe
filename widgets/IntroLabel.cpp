#include "IntroLabel.h"

namespace widgets {

IntroLabel::IntroLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

IntroLabel::IntroLabel(const QString& sentence, QWidget* parent) : IntroLabel(parent)
{
    setSentence(sentence);
}

void IntroLabel::setSentence(const QString& sentence)
{
    m_sentence = sentence;
    if (sentence.isEmpty()) {
        setText(QString());
        return;
    }
    // The first letter may be a surrogate pair; the rest is escaped, the sentence is the user's language.
    const qsizetype first = sentence.at(0).isHighSurrogate() && sentence.size() > 1 ? 2 : 1;
    setText(QStringLiteral("<span style=\"font-family:Tahoma; font-size:11pt\">"
                           "<span style=\"font-size:12pt; font-weight:bold\">%1</span>%2</span>")
                .arg(sentence.left(first).toHtmlEscaped(), sentence.mid(first).toHtmlEscaped()));
}

} // namespace widgets
