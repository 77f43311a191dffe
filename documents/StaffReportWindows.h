#pragma once

#include <QString>

class QWidget;
class TDMMain;

// The commands that print the staff's reports: they prepare the report (StaffReports) and show it in the
// report preview. Errors are thrown as core::Error for the command's error box.
class StaffReportWindows
{
public:
    // The advice box "Attenzione", then the letters of appointment in the preview; an information box
    // instead of an empty preview when nobody but the titolare is on the staff.
    static void PrintLettere(TDMMain& dm, QWidget* parent);
    // The list of users and passwords in the preview.
    static void PrintPswdList(TDMMain& dm, QWidget* parent);

    static const QString& adviceText();
};
