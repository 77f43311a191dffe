/*
 * Moves between pages by index; each move runs both handlers and the display inside one command,
 * while start() resets to the first page without them.
 */
#include "PageManager.h"

#include "core/ErrorReport.h"

bool PageManager::goTo(int index, bool forward)
{
    if (index < 0 || index >= count())
        return false;
    bool moved = false;
    core::runCommand([&] {
        if (const Handler& leave = m_proxies.at(m_current).leave)
            leave(forward);
        if (const Handler& enter = m_proxies.at(index).enter)
            enter(forward);
        m_current = index;
        // Set only after both handlers have returned, so a throwing handler leaves m_current
        // unchanged and goTo returns false.
        moved = true;
        if (showPage)
            showPage(index);
    });
    return moved;
}

void PageManager::start()
{
    m_current = 0;
    if (showPage && count() > 0)
        showPage(0);
}
