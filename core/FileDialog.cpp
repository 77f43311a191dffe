/*
 * Sends every save-file question through one process-wide state. Queued answers are used first,
 * then the installed presenter, and with neither the question counts as cancelled. Each question
 * is added to history before it is answered, whichever way the answer comes.
 */
#include "FileDialog.h"

#include <deque>

namespace core {

namespace {
struct State
{
    FileDialog::Presenter presenter;
    std::deque<FileDialog::Choice> answers;
    QList<FileDialog::Asked> history;
};

State& state()
{
    static State s;
    return s;
}
} // namespace

std::optional<FileDialog::Choice> FileDialog::getSaveFileName(const QString& caption,
                                                              const QString& suggestedPath,
                                                              const QStringList& filters,
                                                              const QString& selectedFilter)
{
    State& s = state();
    const Asked asked{caption, suggestedPath, filters, selectedFilter};
    s.history.append(asked);
    if (!s.answers.empty()) {
        Choice answer = s.answers.front();
        s.answers.pop_front();
        // An empty queued path stands for a cancel. An empty queued filter takes the offered
        // filter, so setNextAnswer(path) alone reports selectedFilter.
        if (answer.path.isEmpty())
            return std::nullopt;
        if (answer.filter.isEmpty())
            answer.filter = selectedFilter;
        return answer;
    }
    if (s.presenter)
        return s.presenter(asked);
    return std::nullopt;
}

void FileDialog::setPresenter(Presenter presenter)
{
    state().presenter = std::move(presenter);
}

void FileDialog::setNextAnswer(const QString& path, const QString& filter)
{
    state().answers.push_back({path, filter});
}

const QList<FileDialog::Asked>& FileDialog::history()
{
    return state().history;
}

void FileDialog::clearHistory()
{
    state().history.clear();
    // Queued answers are dropped as well, so answers a test did not use never reach the next
    // question.
    state().answers.clear();
}

} // namespace core
