#pragma once

#include "report/ReportDataSource.h"
#include "report/ReportEngine.h"

class TDMMain;

namespace db {
class Dataset;
}

// The two reports over the staff of the current project, prepared from the data module without any window:
// the letters of appointment (one per person but the titolare, each from the letter file of the person's
// role) and the list of users and passwords. The preview, the print and tutelio-genera all take these.
class StaffReports
{
public:
    // The letter file of a role code, relative to the program folder.
    static QString letterFile(int roleCode);
    // The report layouts, in the program folder.
    static QString lettersLayout();
    static QString passwordListLayout();

    // The letters for every row of Lettere_Figure, read afresh, naming the titolare or, with
    // dm.UseResponsabile, the responsabile. Throws core::Error (Italian) when the layout or a letter file
    // cannot be read. `persons`, when given, receives the number of letters.
    static report::PreparedReport prepareLetters(TDMMain& dm, int* persons = nullptr);
    // The users and passwords of every person of Figure, in the dataset's order, with the role's name as
    // INCARICO. Throws core::Error with the program's message when there is nobody to list.
    static report::PreparedReport preparePasswordList(TDMMain& dm);

    // The rows of a dataset as a report data source (the dataset's cursor does not move).
    static report::ReportTable tableOf(const db::Dataset& dataset);

    static const QString& noStaffMessage();
    // Why there are no letters to print: nobody but the titolare is on the staff. Its lines are separated
    // by "\r\n", as a message box takes them.
    static const QString& noLettersText();
};
