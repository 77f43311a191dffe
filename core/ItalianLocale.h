#pragma once

namespace core {

// Makes a program Italian whatever the system's locale: QLocale's default becomes Italian (Italy), so
// dates, day and month names and numbers of every widget created afterwards are Italian, and Qt's own
// texts (standard buttons, file and print dialogs, its error strings) come from Debian's Qt translations
// (qtbase_it, package qt6-translations-l10n) found in QLibraryInfo's translations folder, with
// QtItalianSupplement for the few texts that catalogue lacks.
//
// Call it once the application object exists and before the first window is built: widgets take the
// default locale when they are created. Calling it again changes nothing.
class ItalianLocale
{
public:
    // False when Debian's catalogue could not be loaded; the locale and the supplement are set all the same.
    static bool install();
};

} // namespace core
