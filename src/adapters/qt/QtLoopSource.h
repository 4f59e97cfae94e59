#pragma once
// A backend's LoopSource on Qt's event loop: a QSocketNotifier per descriptor and one single-shot
// precise QTimer re-armed whenever the deadline moves, so the component wakes the loop only when it
// has something to do.
//   platform::QtLoopSource source(screen.loopSource());
// Header-only and without moc, so that the component's libraries link no Qt.

#include "platform/toolkit/LoopSource.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform {

class QtLoopSource : public QObject {
  public:
    explicit QtLoopSource(LoopSource& loop, QObject* parent = nullptr) : QObject(parent), m_loop(loop) {
        for (int descriptor : loop.descriptors()) {
            auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] { dispatch(); });
        }
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { dispatch(); });
        // Events Qt's Wayland thread read off the shared connection for us sit in our queue, not on
        // the socket; the deadline is now then. Asking it costs no system call, a dispatch a few.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                const auto deadline = m_loop.nextDeadline();
                if (deadline && *deadline <= LoopSource::Clock::now()) dispatch();
            });
        loop.setDeadlineListener([this] { rearm(); });
        rearm();
    }
    ~QtLoopSource() override { m_loop.setDeadlineListener({}); }
    QtLoopSource(const QtLoopSource&) = delete;
    QtLoopSource& operator=(const QtLoopSource&) = delete;

  private:
    void dispatch() {
        m_loop.dispatch();
        rearm();
    }

    void rearm() {
        const auto deadline = m_loop.nextDeadline();
        // Unchanged on most calls (each time before Qt sleeps): leave the armed timer alone.
        if (deadline == m_armed && (m_timer.isActive() || !deadline)) return;
        m_armed = deadline;
        if (!deadline) {
            m_timer.stop();
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - LoopSource::Clock::now());
        m_timer.start(std::max(left, std::chrono::milliseconds(0)));
    }

    LoopSource& m_loop;
    QTimer m_timer;
    std::optional<LoopSource::Clock::time_point> m_armed;
};

} // namespace platform
