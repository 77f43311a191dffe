#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace core {

// The one seam through which the program asks the user for a file name. The application installs a
// presenter that shows the desktop's dialog; tests queue answers with setNextAnswer() and read what was
// asked from history(). Without a presenter and without a queued answer the question counts as cancelled.
class FileDialog
{
public:
    // What the user chose: the path and the filter it was chosen under (one of the offered filters).
    struct Choice
    {
        QString path;
        QString filter;
    };

    struct Asked
    {
        QString caption;
        QString suggestedPath;
        QStringList filters;
        QString selectedFilter;
    };

    using Presenter = std::function<std::optional<Choice>(const Asked&)>;

    // Asks for the name of a file to write. `filters` in the desktop's form ("Rich Text (*.rtf)");
    // `selectedFilter` is the one offered first. Nothing when the user cancelled.
    static std::optional<Choice> getSaveFileName(const QString& caption, const QString& suggestedPath,
                                                 const QStringList& filters, const QString& selectedFilter);

    static void setPresenter(Presenter presenter);
    // An empty path queues a cancel.
    static void setNextAnswer(const QString& path, const QString& filter = QString());
    static const QList<Asked>& history();
    static void clearHistory();
};

} // namespace core
