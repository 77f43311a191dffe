#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

// Acts on the next modal window of type T as soon as its event loop runs, then lets the test go on. The
// handler closes the window; when it stops early, the helper does.
template <typename T> class WhenModal
{
public:
    explicit WhenModal(std::function<void(T&)> handler) : m_handler(std::move(handler))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_seen = true;
                const QPointer<T> guard(window);
                m_handler(*window);
                // A failed check inside the handler returns early: the window must close all the same.
                if (guard && guard->isVisible())
                    guard->reject();
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(T&)> m_handler;
    QTimer m_timer;
    bool m_seen = false;
};
