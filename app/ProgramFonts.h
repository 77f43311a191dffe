#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's windows are laid out on Tahoma. Where the system has no Tahoma, the free, metric-compatible
// Tahoma of Debian's fonts-wine is registered with the program: Wine keeps it in its own folder, which
// fontconfig does not index, so the system alone would never offer it. Without either, Qt falls back to the
// system's sans-serif face, and every layout is built to fit that as well.
class ProgramFonts
{
public:
    // Registers the regular Tahoma found first in `folders`, unless a Tahoma is already known. Returns the
    // id for QFontDatabase::removeApplicationFont(), or -1 when nothing was registered.
    static int installTahoma(const QStringList& folders = tahomaFolders());

    // Where Debian installs the free Tahoma.
    static QStringList tahomaFolders();

    // Wine's Tahoma as Windows lays it out. The file asks for its typographic line metrics (ascent 1566,
    // line gap 59 per 2048 units), which Qt honours and Windows does not: 11-pixel text would get 10-pixel
    // lines instead of the 13 of Windows (ascent 2049, descent 423). Its small sizes come as bitmap strikes
    // with lines as tight, and aliased beside every other, smoothed, text. So the flag is cleared and the
    // strikes are hidden; anything that is not a TrueType file comes back unchanged.
    static QByteArray asWindowsLaysItOut(QByteArray font);
};
