#pragma once

#include "report/ReportEngine.h"

#include <QString>

class TDMMain;

// The written authorisations of today's law, beside the letters of appointment of 2003 (StaffReports): one
// letter per person of the current project whose role code is above 1, in name order, from the letter file
// of the person's role (GDPR art. 29, D.Lgs. 196/2003 art. 2-quaterdecies; for the system administrators
// the Garante's provision of 27 November 2008), on the letters' report engine and page. Besides the
// placeholders of the letters of appointment, a letter may use [AMBITI]: the person's areas of operation
// from the assignments of the task page, one per line ("da compilare" when there is none).
class Authorisations
{
public:
    // The letter file of a role code, relative to the program folder: 7 the authorisation of the staff,
    // 4 the designation as system administrator, 3 the security officer's designation, 5 the custodian
    // of the passwords', every other (2, 6 and the roles the user added) the designation with specific
    // tasks.
    static QString letterFile(int roleCode);
    // The report layout, in the program folder.
    static QString layout();

    // The letters, conferred by the titolare (role code 1), the persons read afresh. Throws core::Error
    // (Italian) when the layout or a letter file cannot be read. `persons`, when given, receives the
    // number of letters.
    static report::PreparedReport prepare(TDMMain& dm, int* persons = nullptr);

    // Why there is nothing to print: nobody but the titolare is on the staff.
    static const QString& nobodyText();
};
