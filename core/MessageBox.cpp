/*
 * Sends every message through one process-wide State: show() records it in the history, then
 * answers from the queued answers, else from the installed presenter, else prints it to stderr and
 * returns the default button. showError() captions with the stored title, clearHistory() empties
 * history and queued answers alike, and paragraphs() ignores the state.
 */
#include "MessageBox.h"

#include "core/Version.h"

#include <QTextStream>
#include <deque>

namespace core {

namespace {
struct State
{
    QString title = QString::fromUtf8(version::applicationTitle);
    MessageBox::Presenter presenter;
    std::deque<MessageBox::Button> answers;
    QList<MessageBox::Shown> history;
};

State& state()
{
    static State s;
    return s;
}
} // namespace

MessageBox::Button MessageBox::show(Icon icon, const QString& caption, const QString& text, int buttons,
                                    Button defaultButton)
{
    State& s = state();
    s.history.append({icon, caption, text});
    // Queued answers are used first in, first out, and win over an installed presenter; the
    // message is recorded in the history either way.
    if (!s.answers.empty()) {
        const Button answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    if (s.presenter)
        return s.presenter(icon, caption, text, buttons, defaultButton);
    QTextStream(stderr) << caption << ": " << text << Qt::endl;
    return defaultButton;
}

void MessageBox::showError(const QString& message)
{
    QString text = message;
    // For example "Disk full" becomes "Disk full.", while "Disk full!" and an empty message stay
    // as given.
    if (!text.isEmpty() && text.back().isLetter())
        text += QLatin1Char('.');
    show(Critical, applicationTitle(), text, Ok, Ok);
}

QStringList MessageBox::paragraphs(const QString& text)
{
    static const QString kClosers = QStringLiteral("\"'\u00BB\u201D)]");
    static const QString kEnds = QStringLiteral(".!?:");
    QStringList result;
    QString current;
    const auto finish = [&] {
        if (!current.isEmpty())
            result.append(current);
        current.clear();
    };
    QString normalised = text;
    // "\r\n" and a lone "\r" become "\n" first, so every kind of break splits lines alike.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& raw : normalised.split(QLatin1Char('\n'))) {
        const QString line = raw.simplified();
        if (line.isEmpty()) {
            finish();
            continue;
        }
        if (!current.isEmpty())
            current += QLatin1Char(' ');
        current += line;
        // A closing quote or bracket after the full stop still ends the sentence.
        qsizetype last = line.size() - 1;
        // For 'Detto "ciao."' the scan steps back over the quote to the full stop and ends the
        // paragraph.
        while (last > 0 && kClosers.contains(line.at(last)))
            --last;
        if (kEnds.contains(line.at(last)))
            finish();
    }
    finish();
    return result;
}

void MessageBox::setApplicationTitle(const QString& title)
{
    state().title = title;
}

QString MessageBox::applicationTitle()
{
    return state().title;
}

void MessageBox::setPresenter(Presenter presenter)
{
    state().presenter = std::move(presenter);
}

void MessageBox::setNextAnswer(Button answer)
{
    state().answers.push_back(answer);
}

const QList<MessageBox::Shown>& MessageBox::history()
{
    return state().history;
}

void MessageBox::clearHistory()
{
    state().history.clear();
    state().answers.clear();
}

} // namespace core
