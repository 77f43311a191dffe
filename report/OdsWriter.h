#pragma once

#include "TableDocument.h"

#include <QByteArray>

namespace report {

// Writes a document of tables as an OpenDocument spreadsheet (ODF 1.2), for a spreadsheet program.
//
// The title and the heading lines go on a sheet of their own, "Intestazione", placed first (left out when
// both are empty); every table follows on its own sheet with its header row in row 1. A table that starts
// in row 1 is what a spreadsheet program takes for a table: sorting, filters, a frozen header, a pivot
// table and a CSV export of the sheet work on it as they are, while lines above it would be taken into the
// range or have to be skipped by hand on every sheet.
//
// Every cell that holds text is a string cell (office:value-type "string", its text in text:p): nothing is
// ever read as a number, a date or a formula, whatever it looks like. Empty cells stay empty, so that the
// program's own idea of a blank cell (COUNTA, moving to the end of the data, the filter's "(vuote)") holds.
// A line break in a cell starts a new text:p; runs of spaces and tabs are kept as elements, because XML
// readers of OpenDocument collapse white space; characters XML 1.0 cannot hold are left out.
//
// Sheet names follow the rules spreadsheet programs share: at most 31 characters, none of []*?:/\ , no
// apostrophe at either end, unique without regard to case ("Foglio N" for a table without a name); a
// forbidden character becomes "-" (brackets become parentheses), a clash gets " (2)", " (3)" and so on.
//
// The header row is bold on a grey ground and is repeated at the top of every printed page; columns are as
// wide as their longest line up to about fifty characters, then the text wraps; pages are A4 landscape with
// "Pagina N di M" in the footer; the document's language is Italian.
class OdsWriter
{
public:
    // Throws core::Error (Italian) when the package cannot be assembled.
    static QByteArray write(const TableDocument& document);
};

} // namespace report
