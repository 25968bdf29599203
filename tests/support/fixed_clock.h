#pragma once

#include "core/common/clock.h"

// A clock that shows whatever the test sets.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(12, 0)))
        : m_now(std::move(now))
    {
    }
    QDateTime now() const override
    {
        const QDateTime shown = m_now;
        m_now = m_now.addMSecs(m_stepMs);
        return shown;
    }
    void set(const QDateTime& now) { m_now = now; }
    // Moves on by that much each time it is read, as if the work between two readings took
    // that long: a long job's progress shows without a long job.
    void stepOnEachReading(qint64 ms) { m_stepMs = ms; }

private:
    mutable QDateTime m_now;
    qint64 m_stepMs = 0;
};
