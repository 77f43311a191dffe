/*
 * Commits or abandons a dataset's unposted edit, asking the user only when the post throws
 * core::Error.
 */
#include "PendingEdit.h"

#include "core/Error.h"
#include "core/MessageBox.h"
#include "db/Dataset.h"

namespace PendingEdit {

bool postOrDrop(db::Dataset& dataset, const QString& action)
{
    if (!dataset.isEditing())
        return true;
    // Only core::Error is caught; any other exception leaves this function for the caller.
    try {
        dataset.post();
    } catch (const core::Error& e) {
        const core::MessageBox::Button answer = core::MessageBox::show(
            core::MessageBox::Question, core::MessageBox::applicationTitle(),
            QStringLiteral("Le modifiche in corso non possono essere salvate: %1\n\nPer %2 le modifiche "
                           "andranno perse. Continuare senza salvarle?\n\nScegliere No per restare e "
                           "correggerle.")
                .arg(e.message(), action),
            core::MessageBox::Yes | core::MessageBox::No, core::MessageBox::No);
        // Anything but Yes, including the default No, keeps the edit and tells the caller to stay.
        if (answer != core::MessageBox::Yes)
            return false;
        // The refused edit is cancelled, so the caller goes on with it dropped, as the user
        // agreed.
        dataset.cancel();
    }
    return true;
}

} // namespace PendingEdit
