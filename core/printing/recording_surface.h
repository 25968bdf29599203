#pragma once

#include <memory>

#include <QList>
#include <QPicture>
#include <QString>

#include "core/printing/painter_surface.h"

// One drawing call as the layout made it, with the state it was drawn in.
struct RecordedCall {
    QString op;           // "Line", "Box", "FilledBox", "Rectangles", "Print" or "DocumentPart"
    QList<double> coords; // x1, y1, x2, y2; for "Rectangles" those of each rectangle in turn;
                          // for "Print" the top-left corner of the text;
                          // for "DocumentPart" the rectangle drawn into, on the page
    QString text;         // what "Print" printed; for "DocumentPart" the lines it shows
    int colour = 0;       // the colour drawn in: the one given, else ForeColor
    bool colourGiven = false;
    QString fontName;
    double fontSize = 0;
    bool fontBold = false;
    int drawWidth = 1;

    // For readable comparisons: `Box 500 500 7500 4500 colour 0 width 1`,
    // `Print 1000 1250 "Leeds" MS Sans Serif 10 colour 0`.
    QString toString() const;
    bool operator==(const RecordedCall&) const = default;
};

using RecordedPage = QList<RecordedCall>;

struct RecordedDocument {
    enum class End { Open, Printed, Abandoned };
    End end = End::Open;
    int paperSize = 0;
    int orientation = 0;
    int printQuality = 0;
    int copies = 1;
    QList<RecordedPage> pages;
};

// The surface for tests: draws like every other back end (onto a picture that is thrown
// away) and keeps each drawing call, page by page, document by document.
class RecordingSurface : public PainterSurface
{
public:
    explicit RecordingSurface(const SurfaceDevice& device = {});
    ~RecordingSurface() override;

    // Every document started, oldest first, including open and abandoned ones.
    const QList<RecordedDocument>& documents() const { return m_documents; }
    // Only the documents handed to the queue with EndDoc.
    QList<RecordedDocument> printed() const;

protected:
    QPaintDevice* openDocument(const QPageLayout& layout) override;
    bool startNextPage() override;
    void closeDocument(bool print) override;
    void drawnShape(Shape shape, double x1, double y1, double x2, double y2, int colour,
                    bool colourGiven) override;
    void drawnRectangles(const QList<QRectF>& rectangles, int colour) override;
    void drawnText(const QString& text) override;
    void drawnDocumentPart(const QTextDocument& document, const QRectF& part, const QPointF& at,
                           int from, int to) override;

private:
    RecordedCall call(const QString& op) const;

    QList<RecordedDocument> m_documents;
    std::unique_ptr<QPicture> m_picture;
};
