#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Reading PDF files back with poppler's tools, and finding what the cups-pdf queue wrote.
namespace pdftools
{

// Runs a tool and returns what it printed; ok tells whether it ran and exited 0.
QByteArray run(const QString& program, const QStringList& args, bool* ok = nullptr);
int pages(const QString& pdf);
// "595 x 842" (points) for the first page.
QString pageSize(const QString& pdf);
QString text(const QString& pdf);
// One page at the given resolution; at 72 dots per inch a pixel is a point, 20 twips.
QImage renderPage(const QString& pdf, int page, int dpi = 72);
struct Word {
    QString text;
    QRectF box; // points from the paper's top-left corner
};
// The words of every page, or of the one page given, with their boxes.
QList<Word> words(const QString& pdf, int page = 0);
// What a barcode scanner (zbarimg) reads off one page rendered at 300 dots per inch, one
// entry per symbol, sorted; empty when it finds none.
QStringList barcodes(const QString& pdf, int page);
// Bounding box, in pixels, of everything not white.
QRect inkBox(const QImage& page);
// Whether a pixel shows about the colour number given.
bool near(QRgb pixel, int colour, int tolerance = 60);

} // namespace pdftools

namespace cupspdf
{

inline const QString Queue = QStringLiteral("Tavrolet_PDF");

bool queueExists();
// Where cups-pdf puts the files of jobs sent by this user.
QStringList folders();
QStringList files();
// Waits up to a minute for cups-pdf to finish files that were not there before; empty after
// the timeout.
QStringList waitForNew(const QStringList& before, int count);
// Removes the files that were not there before.
void removeNew(const QStringList& before);

} // namespace cupspdf

// End-to-end printing needs the real queue: under CI it must be there, elsewhere a missing
// one skips the test with the reason.
#define REQUIRE_CUPS_QUEUE()                                                                       \
    do {                                                                                           \
        if (!cupspdf::queueExists()) {                                                             \
            const QString why = QStringLiteral("no CUPS queue %1; scripts/cups_queue.sh makes it") \
                                    .arg(cupspdf::Queue);                                          \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable(why));                                                            \
            QSKIP(qPrintable(why));                                                                \
        }                                                                                          \
    } while (false)
