#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's windows are laid out on Tahoma. Where the system has no Tahoma, the free, metric-compatible
// Tahoma of Debian's fonts-wine is registered with the program: Wine keeps it in its own folder, which
// fontconfig does not index, so the system alone would never offer it. Without either, Qt falls back to the
// system's sans-serif face, and every layout is built to fit that as well.
class ProgramFonts
{
public:
    // Registers the Tahoma files found in `folders` unless a Tahoma is already known. Returns the ids of
    // the fonts registered (empty when none was needed or found); removeApplicationFont() undoes them.
    static QList<int> installTahoma(const QStringList& folders = tahomaFolders());

    // Where Debian installs the free Tahoma.
    static QStringList tahomaFolders();
};
