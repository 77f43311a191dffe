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
    if (!text.isEmpty() && text.back().isLetter())
        text += QLatin1Char('.');
    show(Critical, applicationTitle(), text, Ok, Ok);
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
