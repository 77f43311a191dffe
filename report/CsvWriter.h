#pragma once

#include "TableDocument.h"

#include <QByteArray>

namespace report {

// Writes one table as CSV for the spreadsheet programs of an Italian office: UTF-8 with a byte order mark
// (without it they read the file in the system's 8-bit code page), fields separated by ";" (the Italian
// decimal comma rules out ","), records ended by CR LF, the header row first. A field holding ";", a double
// quote, CR or LF is enclosed in double quotes with its quotes doubled (RFC 4180); line breaks inside a
// field stay as they were typed.
//
// Formula injection: a spreadsheet that opens the file runs a cell beginning with "=", "+", "-" or "@" as a
// formula, and a TAB or CR before one of them can slip past a check of the first character. Every cell that
// begins with one of these six characters is written with an apostrophe in front ("'=SOMMA(A1:A9)",
// "'- primo punto"): the cell then opens as text, showing the apostrophe. A text that is really a negative
// number or a list item starting with a dash pays the same price; no cell of these documents is a number.
//
// A row with fewer cells than the widest row or the header is completed with empty fields, so that every
// record has as many fields as every other; no cell is left out.
class CsvWriter
{
public:
    static QByteArray write(const TableSheet& sheet);
};

} // namespace report
