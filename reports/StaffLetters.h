#pragma once

#include "report/ReportDataSource.h"
#include "report/ReportEngine.h"

#include <QString>

// The letters addressed to the staff, one per person: the letters of appointment of 2003 (StaffReports) and
// the written authorisations of today's law (Authorisations) are printed the same way and differ only in
// their rows, their layout and their letter files.
class StaffLetters
{
public:
    // The letter files of the roles, relative to the program folder: the security officer (role code 3), the
    // system administrator (4), the custodian of the passwords (5), the staff (7), and `other` for every
    // other role (2, 6 and the roles the user added).
    struct Files
    {
        QString security, administrator, custodian, staff, other;
    };
    static QString fileOf(int roleCode, const Files& files);

    // The letters of `rows` (the layout's data source "FrIncaricati", one row a person, with RAGSOC,
    // LUOGO_NASCITA, DATA_NASCITA and PASS, the role code) on the layout file `layoutPath`. The layout's
    // variables: TITOLARE is `conferring`, DITTA `company`, and for a row INCARICATO, NASCITA and DATANASCITA
    // (dd/MM/yyyy, empty when unknown). Every rich text of the layout receives the letter file of the row's
    // role (`letterFile`, relative to the program folder), read at every print. Throws core::Error (Italian)
    // when the layout cannot be read, or a letter file, with `unreadable` (%1 the file, %2 the reason).
    static report::PreparedReport prepare(const report::ReportTable& rows, const QString& layoutPath,
                                          const QString& conferring, const QString& company,
                                          QString (*letterFile)(int roleCode), const QString& unreadable);
};
