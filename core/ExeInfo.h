#pragma once

#include <QString>

namespace core {

// What the about dialog tells of the program and of the computer it runs on, read once by current().
struct ExeInfo
{
    // The program's version data (core/Version.h).
    QString companyName;
    QString fileDescription;
    QString fileVersion;
    QString productVersion;
    QString legalCopyright;
    QString legalTrademarks;

    // The distribution's pretty name; "Unknown" when the system gives none.
    QString osName;
    // The host name; empty when it cannot be read.
    QString computerName;
    // The system's temporary folder with its trailing "/".
    QString tempPath;
    // Where a Windows build names its Windows and system folders: the program folder and the folder of
    // its database files, each with its trailing "/".
    QString windowsPath;
    QString systemPath;

    static ExeInfo current();
};

} // namespace core
