#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>

namespace bench
{

// Watches for the first paint of a widget of that name, or of any widget in it, from now on:
// where a screen's wait, as its user sees it, ends.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the event loop until it has painted; false if it never does.
    bool wait()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_painted && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_painted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (QObject* o = watched; o && !m_painted; o = o->parent())
                m_painted = o->objectName() == m_name;
        }
        return false;
    }

private:
    QString m_name;
    bool m_painted = false;
};

} // namespace bench
