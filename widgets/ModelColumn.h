#pragma once

#include <QString>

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

    bool isLookup() const { return lookupSource != nullptr; }
};

} // namespace widgets
