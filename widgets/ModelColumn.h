#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Dataset;
}

namespace widgets {

class DataSource;

// One column of a dataset model: which field it shows and how. Written with designated initialisers:
// {.field = "STRUTTURA_ID", .width = 115, .lookupSource = &dsStruttura, .lookupKey = "ID",
//  .lookupResult = "STRUTTURA"}.
struct ModelColumn
{
    QString field = {};
    QString caption = {}; // the header; empty: the field's display label
    int width = 0;        // pixels; 0: the view's default
    bool hidden = false;
    bool multiLine = false; // the text wraps and the row grows to hold it
    bool upperCase = false;
    // A lookup column shows, in place of the key held in `field`, the `lookupResult` column of the row of
    // `lookupSource`'s dataset whose `lookupKey` equals it, and sorts by that text.
    DataSource* lookupSource = nullptr;
    QString lookupKey = {};
    QString lookupResult = {};
    // A computed column (no `field`) shows what this makes of a dataset row for a role: Qt::DisplayRole,
    // Qt::ToolTipRole, Qt::ForegroundRole; its display text is what it sorts by. It is asked again
    // whenever a value of the row changes, an edit not yet posted included.
    std::function<QVariant(const db::Dataset& dataset, int row, int role)> compute = {};

    bool isLookup() const { return lookupSource != nullptr; }
};

} // namespace widgets
