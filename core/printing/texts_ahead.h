#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class LabelReader;
class PrintSurface;
class QPaintDevice;
class QThread;

// A label text's font: sized in twips, so that its measures are the same on every device;
// unhinted, so that its widths are too.
QFont labelFont(const QString& name, double points, bool bold);

// One line of text as a layout for the device lays it out, baseline at y = 0: its glyph runs
// and its width.
QList<QGlyphRun> layOutLine(const QString& text, const QFont& font, QPaintDevice* device,
                            double* width);

// Text that a layout of its own could place otherwise than drawText: tabs, line breaks and
// other controls are not plain.
bool plainLine(const QString& text);

// Texts laid out per font are kept in two generations of this many.
inline constexpr qsizetype LaidOutGeneration = 128;

// What is kept of the texts laid out in one font, bounded: a full generation of recent texts
// becomes the one before, so that the texts on every label stay while the addresses pass. The
// drawing surface and the look-ahead keep theirs alike, so that the look-ahead lays out ahead
// exactly the texts the drawing will not have kept.
template <typename T> class LaidOutKept
{
public:
    // The text's value, made recent again; null when it is not kept.
    T* find(const QString& text)
    {
        const auto recent = m_recent.find(text);
        if (recent != m_recent.end())
            return &*recent;
        const auto before = m_before.find(text);
        if (before == m_before.end())
            return nullptr;
        T value = std::move(*before);
        m_before.erase(before);
        return &keep(text, std::move(value));
    }
    T& keep(const QString& text, T value)
    {
        if (m_recent.size() >= LaidOutGeneration) {
            m_before = std::move(m_recent);
            m_recent = {};
        }
        return *m_recent.insert(text, std::move(value));
    }
    void clear()
    {
        m_recent.clear();
        m_before.clear();
    }

private:
    QHash<QString, T> m_recent;
    QHash<QString, T> m_before;
};

// A text laid out on the thread that looks ahead, handed to the drawing thread as plain data:
// a font engine belongs to the thread that made it, so the drawing thread puts the glyphs
// back into a run of its own font. Only texts of one run in the font's first engine are
// handed over; the drawing thread lays out any other itself.
struct LaidOutText {
    QList<quint32> glyphs;
    QList<QPointF> positions; // baseline at y = 0
    QRectF bounds;
    int flags = 0; // QGlyphRun::GlyphRunFlags
    double width = 0;
};

// What a label job's look-ahead hands to the drawing thread: the texts of the coming pages,
// laid out on a second core while the drawing goes on. The drawing thread takes what it
// needs and says which page it is drawing; the look-ahead keeps at most a window of pages
// ahead of it, and what the drawing has passed is dropped.
class TextsAhead
{
public:
    struct Key {
        QString fontName;
        double points;
        bool bold;
        QString text;
        bool operator==(const Key&) const = default;
    };

    // resolution: the dots per inch of the device the texts are laid out for.
    explicit TextsAhead(int resolution) : m_resolution(resolution) {}
    int resolution() const { return m_resolution; }

    // The drawing thread's side.
    std::optional<LaidOutText> take(const Key& key);
    // A page ended: the drawing goes on to the next one.
    void pageDrawn();

    // The look-ahead's side. A job's look-ahead starts and finishes the store; stop() makes
    // waitForRoom give up.
    void start();
    void stop();
    void finish();
    void put(int page, const Key& key, LaidOutText text);
    // Waits while page is too far ahead of the drawing; false when the look-ahead is to end.
    bool waitForRoom(int page);
    // Whether the drawing is already past page, so that laying its texts out is no use.
    bool passed(int page) const;
    bool stopping() const { return m_stopping; }

private:
    // Pages laid out ahead of the one being drawn, at most.
    static constexpr int Window = 8;
    struct Held {
        int page;
        LaidOutText text;
    };

    // Drops what the drawing has passed; with the lock held.
    void dropPassed();

    const int m_resolution;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::atomic<int> m_drawing = 0;
    std::atomic<int> m_wakeAt = -1; // the page whose drawing wakes the look-ahead
    std::atomic<bool> m_stopping = false;
    QHash<Key, Held> m_texts;
    std::deque<std::pair<int, Key>> m_order; // by page, for dropping what was passed
};

size_t qHash(const TextsAhead::Key& key, size_t seed = 0);

// Runs a label job's drawing a second time, on a thread of its own, on a surface that only
// fits and lays out the texts and hands them to texts; from construction to destruction,
// which stops it and waits for it.
class LabelsAhead
{
public:
    LabelsAhead(TextsAhead& texts, const QString& jobPath, const PrintSurface& drawing,
                std::function<void(PrintSurface&, LabelReader&)> drawLabels);
    ~LabelsAhead();
    LabelsAhead(const LabelsAhead&) = delete;
    LabelsAhead& operator=(const LabelsAhead&) = delete;

private:
    TextsAhead& m_texts;
    QThread* m_thread = nullptr;
};
