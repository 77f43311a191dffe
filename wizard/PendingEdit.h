#pragma once

#include <QString>

namespace db {
class Dataset;
}

// What happens to an edit not yet posted when its window is closed or the data are switched: it is posted
// (the data module's rules commit it); one the rules refuse is put to the user, naming the reason and what
// was about to happen (`action`, "chiudere il programma"): drop it and go on (true), or stay to correct it
// (false). A dataset not in edit is left alone (true).
namespace PendingEdit {

bool postOrDrop(db::Dataset& dataset, const QString& action);

} // namespace PendingEdit
