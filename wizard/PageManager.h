#pragma once

#include <QList>
#include <QString>
#include <functional>

// The wizard's page sequence: one proxy per page in the fixed order, each with the page's caption and its
// enter and leave handlers. Moving runs the current page's leave handler, then the target's enter handler,
// then shows the target; an error in a handler stops the move there, reaches the standard error box and
// leaves the old page on screen.
class PageManager
{
public:
    // The flag is true when the user moves forward; the handlers of this program ignore it.
    using Handler = std::function<void(bool forward)>;

    struct Proxy
    {
        QString page;
        Handler enter;
        Handler leave;
    };

    void add(Proxy proxy) { m_proxies.append(std::move(proxy)); }
    int count() const { return static_cast<int>(m_proxies.size()); }
    const Proxy& proxy(int index) const { return m_proxies.at(index); }
    int current() const { return m_current; }

    // Shows the page with this index (the notebook, the buttons' states).
    std::function<void(int index)> showPage;

    // Runs the handlers and shows the target; a target outside the pages does nothing. Going to the page
    // already shown runs its handlers all the same. False when nothing moved.
    bool goTo(int index, bool forward);
    bool next() { return m_current + 1 < count() && goTo(m_current + 1, true); }
    bool prior() { return m_current > 0 && goTo(m_current - 1, false); }

    bool canNext() const { return m_current + 1 < count(); }
    bool canPrior() const { return m_current > 0; }

    // The first page without running any handler, as the window shows it when it is created.
    void start();

private:
    QList<Proxy> m_proxies;
    int m_current = 0;
};
