#pragma once

#include <QString>

class QPrintDialog;
class QPrinter;
class TDMMain;

// What saving or printing a document to a file proposes: a name made of the document's and the company's
// ("DPS 2026 - Rossi S.r.l.") in the folder the user saved into last, else in the user's documents folder.
// The same name is the print job's, so that a printer that writes files names the file after it too.
class DocumentFiles
{
public:
    // "DPS <year> - <company>", the year of the company row (left out while it is empty).
    static QString dpsName(TDMMain& dm);
    static QString lettersName(TDMMain& dm);
    static QString usersName(TDMMain& dm);

    // `name` as a file name: the characters that some file system refuses become blanks.
    static QString fileName(const QString& name);

    // The folder remembered by remember() while it still exists, else the user's documents folder, else
    // the home folder. No trailing separator.
    static QString folder();
    // `name` with `extension` (without the dot) in folder().
    static QString proposal(const QString& name, const QString& extension);
    // Keeps the folder of a file just written, in the settings file, for the next proposal. Throws
    // core::Error when the settings file cannot be written.
    static void remember(const QString& filePath);

    // The print dialog's "print to file" proposes `name` as a PDF in folder(), where by itself it would
    // propose the working folder; a file chosen at an earlier print stays.
    static void proposeFile(QPrintDialog& dialog, const QString& name);
    // After a print to a file: remember() its folder.
    static void rememberPrinted(const QPrinter& printer);

    // Where remember() keeps the folder.
    static constexpr const char* kSection = "Cartelle";
    static constexpr const char* kKey = "Documenti";
};
