#include "core/printing/texts_ahead.h"

#include <algorithm>
#include <chrono>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"
#include "core/printing/label_document.h"
#include "core/printing/print_surface.h"
#include "core/printing/text_fits.h"

namespace
{

constexpr double TwipsPerPoint = 20;

} // namespace

QFont labelFont(const QString& name, double points, bool bold)
{
    QFont f(name);
    f.setPixelSize(qMax(1, qRound(points * TwipsPerPoint)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QList<QGlyphRun> layOutLine(const QString& text, const QFont& font, QPaintDevice* device,
                            double* width)
{
    QTextLayout layout(text, font, device);
    // Kept shaped past endLayout: otherwise glyphRuns shapes the text all over again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Most texts are one run of one font, which the line gives as the layout would; the
    // layout's merging of the runs of each font is for the others.
    QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() > 1)
        runs = layout.glyphRuns();
    const QPointF up(0, line.ascent());
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p -= up;
        run.setPositions(positions);
    }
    *width = line.horizontalAdvance();
    return runs;
}

bool plainLine(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

size_t qHash(const TextsAhead::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.fontName, key.points, key.bold);
}

// The drawing never waits on the look-ahead, which runs only when a core is free and may be
// held off while it holds the lock: what the drawing cannot have at once, it lays out itself.
std::optional<LaidOutText> TextsAhead::take(const Key& key)
{
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    const auto found = m_texts.find(key);
    if (found == m_texts.end())
        return std::nullopt;
    LaidOutText text = std::move(found->text);
    m_texts.erase(found);
    return text;
}

void TextsAhead::pageDrawn()
{
    const int drawing = ++m_drawing;
    {
        const std::unique_lock lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock())
            dropPassed();
    }
    // Woken once half its window is free rather than for every page: each wake is a call
    // into the system.
    if (drawing == m_wakeAt)
        m_room.notify_one();
}

void TextsAhead::dropPassed()
{
    const int drawing = m_drawing;
    while (!m_order.empty() && m_order.front().first < drawing) {
        const auto held = m_texts.find(m_order.front().second);
        // A text laid out again for a later page stays for that one.
        if (held != m_texts.end() && held->page == m_order.front().first)
            m_texts.erase(held);
        m_order.pop_front();
    }
}

void TextsAhead::start()
{
    const std::lock_guard lock(m_mutex);
    m_drawing = 0;
    m_wakeAt = -1;
    m_stopping = false;
    m_texts.clear();
    m_order.clear();
}

void TextsAhead::stop()
{
    m_stopping = true;
    m_room.notify_one();
}

void TextsAhead::finish()
{
    const std::lock_guard lock(m_mutex);
    m_texts.clear();
    m_order.clear();
}

void TextsAhead::put(int page, const Key& key, LaidOutText text)
{
    const std::lock_guard lock(m_mutex);
    dropPassed();
    if (page < m_drawing)
        return;
    m_texts.insert(key, Held{page, std::move(text)});
    m_order.emplace_back(page, key);
}

bool TextsAhead::waitForRoom(int page)
{
    std::unique_lock lock(m_mutex);
    // The drawing wakes it without the lock, so a wake may come between the check and the
    // wait: it looks again now and then whatever happens.
    if (page - m_drawing < Window)
        return !m_stopping;
    m_wakeAt = page - Window / 2;
    while (!m_stopping && m_drawing < m_wakeAt)
        m_room.wait_for(lock, std::chrono::milliseconds(20));
    return !m_stopping;
}

bool TextsAhead::passed(int page) const
{
    return page < m_drawing;
}

namespace
{

// Ends the look-ahead's run of the job from inside the layout.
struct Stopped {
};

// The drawing surface's set-up, copied on the drawing thread for the look-ahead's own.
struct SurfaceState {
    explicit SurfaceState(const PrintSurface& s)
        : paperSize(s.PaperSize()), orientation(s.Orientation()), printQuality(s.PrintQuality()),
          copies(s.Copies()), drawWidth(s.DrawWidth()), foreColor(s.ForeColor()),
          fontName(s.FontName()), fontSize(s.FontSize()), fontBold(s.FontBold()), width(s.Width()),
          height(s.Height()), scaleWidth(s.ScaleWidth()), scaleHeight(s.ScaleHeight()),
          twipsPerPixel(s.ScaleX(1)), offsetX(s.PhysicalOffsetX()), offsetY(s.PhysicalOffsetY())
    {
    }
    int paperSize;
    int orientation;
    int printQuality;
    int copies;
    int drawWidth;
    int foreColor;
    QString fontName;
    double fontSize;
    bool fontBold;
    double width;
    double height;
    double scaleWidth;
    double scaleHeight;
    double twipsPerPixel;
    int offsetX;
    int offsetY;
};

// The surface the look-ahead draws the job on: nothing is drawn; the texts are fitted as the
// drawing surface fits them, from widths of the same layouts, and every text the drawing
// surface would lay out afresh is laid out here and handed over. Its caches follow the
// drawing surface's, so that what it hands over is what the drawing will miss.
class AheadSurface : public PrintSurface
{
public:
    AheadSurface(TextsAhead& texts, const SurfaceState& state) : m_texts(texts), m_state(state)
    {
        m_sink.open(QIODevice::WriteOnly);
        m_device.setResolution(texts.resolution());
    }

    int PaperSize() const override { return m_state.paperSize; }
    void setPaperSize(int code) override { m_state.paperSize = code; }
    bool offersPaper(int) const override { return true; }
    int Orientation() const override { return m_state.orientation; }
    void setOrientation(int code) override { m_state.orientation = code; }
    int PrintQuality() const override { return m_state.printQuality; }
    void setPrintQuality(int quality) override { m_state.printQuality = quality; }
    int Copies() const override { return m_state.copies; }
    void setCopies(int copies) override { m_state.copies = copies; }
    int ScaleMode() const override { return ScaleTwips; }
    void setScaleMode(int) override {}

    int DrawWidth() const override { return m_state.drawWidth; }
    void setDrawWidth(int pixels) override { m_state.drawWidth = pixels; }
    int ForeColor() const override { return m_state.foreColor; }
    void setForeColor(int colour) override { m_state.foreColor = colour; }
    double CurrentX() const override { return m_x; }
    void setCurrentX(double x) override { m_x = x; }
    double CurrentY() const override { return m_y; }
    void setCurrentY(double y) override { m_y = y; }
    QString FontName() const override { return m_state.fontName; }
    void setFontName(const QString& name) override { m_state.fontName = name; }
    double FontSize() const override { return m_state.fontSize; }
    void setFontSize(double points) override { m_state.fontSize = points; }
    bool FontBold() const override { return m_state.fontBold; }
    void setFontBold(bool bold) override { m_state.fontBold = bold; }

    void drawShape(Shape, double, double, double x2, double y2, std::optional<int>) override
    {
        m_x = x2;
        m_y = y2;
    }
    void FillRectangles(const QList<QRectF>&, int) override {}
    void Print(const QString& text) override
    {
        Font& f = font();
        if (plainLine(text))
            width(f, text);
        m_x = 0;
        m_y += f.lineSpacing;
    }
    double TextWidth(const QString& text) const override
    {
        Font& f = font();
        return plainLine(text) ? width(f, text) : f.metrics.horizontalAdvance(text);
    }
    double TextHeight(const QString& text) const override
    {
        return (text.count(QLatin1Char('\n')) + 1) * font().lineSpacing;
    }
    TextFits* textFits() override { return &m_fits; }
    void DrawDocumentPart(const QTextDocument&, const QRectF&, const QPointF&, int, int) override {}

    void NewPage() override
    {
        ++m_page;
        if (!m_texts.waitForRoom(m_page))
            throw Stopped();
        if (m_skipped && !m_texts.passed(m_page)) {
            // Caught up: what was fitted while skipping was fitted to no width.
            m_skipped = false;
            m_fits.clear();
            m_fonts.clear();
        }
        m_x = 0;
        m_y = 0;
    }
    void EndDoc() override {}
    void KillDoc() override {}
    bool DocumentOpen() const override { return true; }
    QPainter& hDC() override { throw Stopped(); }

    double Width() const override { return m_state.width; }
    double Height() const override { return m_state.height; }
    double ScaleWidth() const override { return m_state.scaleWidth; }
    double ScaleHeight() const override { return m_state.scaleHeight; }
    double ScaleX(double pixels) const override { return pixels * m_state.twipsPerPixel; }
    double ScaleY(double pixels) const override { return pixels * m_state.twipsPerPixel; }
    int PhysicalOffsetX() const override { return m_state.offsetX; }
    int PhysicalOffsetY() const override { return m_state.offsetY; }

private:
    struct Font {
        QString name;
        double points;
        bool bold;
        QFont font;
        QFontMetricsF metrics;
        double lineSpacing;
        QRawFont first; // the font's own engine, as a one-run text of it is laid out in
        LaidOutKept<double> widths;
    };

    Font& font() const
    {
        for (Font& f : m_fonts) {
            if (f.name == m_state.fontName && f.points == m_state.fontSize &&
                f.bold == m_state.fontBold)
                return f;
        }
        const QFont f = labelFont(m_state.fontName, m_state.fontSize, m_state.fontBold);
        const QFontMetricsF metrics(f);
        if (m_fonts.size() == 16)
            m_fonts.clear();
        double probeWidth = 0;
        const QList<QGlyphRun> probe = layOutLine(QStringLiteral("0"), f, &m_device, &probeWidth);
        m_fonts.append(Font{m_state.fontName,
                            m_state.fontSize,
                            m_state.fontBold,
                            f,
                            metrics,
                            metrics.lineSpacing(),
                            probe.isEmpty() ? QRawFont() : probe.first().rawFont(),
                            {}});
        return m_fonts.last();
    }

    // The width of a text in the font, laid out as the drawing surface lays it out; a text
    // it has not kept laid out is handed over.
    double width(Font& f, const QString& text) const
    {
        if (const double* kept = f.widths.find(text))
            return *kept;
        if (m_texts.stopping())
            throw Stopped();
        if (m_texts.passed(m_page)) {
            // Behind the drawing: its texts are no use to it now.
            m_skipped = true;
            return 0;
        }
        double w = 0;
        const QList<QGlyphRun> runs = layOutLine(text, f.font, &m_device, &w);
        if (runs.size() == 1 && f.first.isValid() && runs.first().rawFont() == f.first) {
            const QGlyphRun& run = runs.first();
            m_texts.put(
                m_page, {f.name, f.points, f.bold, text},
                {run.glyphIndexes(), run.positions(), run.boundingRect(), int(run.flags()), w});
        }
        return f.widths.keep(text, w);
    }

    TextsAhead& m_texts;
    SurfaceState m_state;
    double m_x = 0;
    double m_y = 0;
    int m_page = 0;
    mutable bool m_skipped = false;
    QBuffer m_sink;
    mutable QPdfWriter m_device{&m_sink};
    mutable QList<Font> m_fonts;
    TextFits m_fits;
};

} // namespace

LabelsAhead::LabelsAhead(TextsAhead& texts, const QString& jobPath, const PrintSurface& drawing,
                         std::function<void(PrintSurface&, LabelReader&)> drawLabels)
    : m_texts(texts)
{
    texts.start();
    m_thread = QThread::create(
        [&texts, jobPath, state = SurfaceState(drawing), drawLabels = std::move(drawLabels)] {
            // Whatever ends this run of the job ends the look-ahead and nothing else: the
            // drawing meets it for itself.
            try {
                AheadSurface surface(texts, state);
                QFile file(jobPath);
                if (!file.open(QIODevice::ReadOnly))
                    return;
                RecordLineReader records(file);
                LabelReader labels(records);
                drawLabels(surface, labels);
            } catch (...) {
            }
        });
    // Only a core with nothing else to do runs it: where none is free, the drawing lays its
    // texts out itself, as fast as without a look-ahead.
    m_thread->start(QThread::IdlePriority);
}

LabelsAhead::~LabelsAhead()
{
    m_texts.stop();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_texts.finish();
}
