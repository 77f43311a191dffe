#pragma once

#include <QIcon>
#include <QStyle>
#include <QWidget>
#include <initializer_list>

// The icons of the document windows' toolbars: the desktop's own icon for the command, by its freedesktop
// name (the first of the names given that the desktop's theme, or failing it the fallback theme, has),
// else one of Qt's standard pixmaps.
class ToolIcon
{
public:
    // The theme the program falls back to where the desktop's theme lacks an icon or there is none: it has a
    // distinct icon for every command of the toolbars, fitting the width and fitting the height included.
    // The program sets it at start; setup.sh installs it with the SVG icon engine that draws it.
    static constexpr const char* kFallbackTheme = "breeze";

    static QIcon get(std::initializer_list<const char*> themeNames, QStyle::StandardPixmap fallback,
                     const QWidget& widget)
    {
        for (const char* name : themeNames) {
            const QIcon icon = QIcon::fromTheme(QLatin1String(name));
            if (!icon.isNull())
                return icon;
        }
        return widget.style()->standardIcon(fallback, nullptr, &widget);
    }
};
