/*
 * Supplies Italian for a fixed table of Qt texts: translate() compares the context and source with
 * each row using strcmp and returns that row's UTF-8 Italian, or an empty string, which lets Qt go
 * on to its other installed translators.
 */
#include "QtItalianSupplement.h"

#include <cstring>

namespace {

struct Text
{
    const char* context;
    const char* source;
    const char* italian;
};

// Each key must match Qt's source text byte for byte, punctuation included; a row that differs by
// one character is never found.
const Text kTexts[] = {
    {"QAbstractFileIconProvider", "Drive", "Unità"},
    {"QAbstractFileIconProvider", "Folder", "Cartella"},
    {"QAbstractFileIconProvider", "Shortcut", "Collegamento"},
    {"QPrintSettingsOutput", "Pages", "Pagine"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
     "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indicare pagine o intervalli separati da virgole; un intervallo è dato da due numeri separati da un "
     "trattino. Ad esempio 3,5-7,9 stampa le pagine 3, 5, 6, 7 e 9."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Stampa fronte/retro"},
    {"QPrintSettingsOutput", "Off", "Disattivata"},
    {"QPrintSettingsOutput", "Long side binding", "Rilegatura sul lato lungo"},
    {"QPrintSettingsOutput", "Short side binding", "Rilegatura sul lato corto"},
};

} // namespace

QString QtItalianSupplement::translate(const char* context, const char* sourceText, const char*, int) const
{
    // A null context or source finds nothing instead of reaching strcmp.
    if (!context || !sourceText)
        return {};
    for (const Text& text : kTexts) {
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.italian);
    }
    return {};
}
