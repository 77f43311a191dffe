#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace core {

// The one seam through which the program asks the user something or tells him something. The application
// installs a presenter that shows real dialogs; tests queue answers with setNextAnswer() and read what was
// shown from history(). Without a presenter (tools, a test without a queued answer) the message goes to
// stderr and the default button is the answer.
class MessageBox
{
public:
    enum Icon
    {
        NoIcon,
        Information,
        Warning,
        Critical,
        Question
    };
    enum Button
    {
        NoButton = 0x0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8
    };

    struct Shown
    {
        Icon icon;
        QString caption;
        QString text;
    };

    using Presenter = std::function<Button(Icon, const QString& caption, const QString& text, int buttons,
                                           Button defaultButton)>;

    static Button show(Icon icon, const QString& caption, const QString& text, int buttons = Ok,
                       Button defaultButton = Ok);

    // The standard error box: caption the application title, error icon, OK; a full stop is added when the
    // message ends with a letter.
    static void showError(const QString& message);

    // The text as the paragraphs a box lays out. Callers keep the line breaks their texts were written
    // with; a break inside a sentence (the line does not end with ".", "!", "?" or ":") only shortened a
    // line for a narrower box and becomes a blank. A break after a sentence, or an empty line, starts a
    // new paragraph. Runs of blanks at the joins collapse to one; empty paragraphs are dropped.
    static QStringList paragraphs(const QString& text);

    static void setApplicationTitle(const QString& title);
    static QString applicationTitle();

    static void setPresenter(Presenter presenter);
    static void setNextAnswer(Button answer);
    static const QList<Shown>& history();
    static void clearHistory();
};

} // namespace core
