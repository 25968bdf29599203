#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class PrintSurface;

// Where a label stock carries its barcode, in twips on the label: the bars above, their text
// under them, both centred across the box.
struct BarcodeBox {
    double left;
    double top;
    double right;
    double bottom;
    double textPoints; // size of the human-readable line
};

// The consignment number as a Code 128 symbol with its text under it, drawn as filled
// rectangles so that every back end gets sharp bars. A number that is no number (empty, or
// spaces only), one that Code 128 cannot hold (a letter outside Latin-1), or one too long to
// print with bars a scanner can still tell apart in the box, draws nothing and returns false;
// the label prints without it.
bool drawBarcode(PrintSurface& surface, const BarcodeBox& box, const QString& number);

// drawBarcode for a job's labels: every package of a consignment carries the same number, so
// the last number's bars are kept and drawn again without encoding it anew.
class BarcodeDrawer
{
public:
    bool draw(PrintSurface& surface, const BarcodeBox& box, const QString& number);

private:
    struct Bar {
        double x; // twips from the symbol's left
        double width;
    };
    QString m_number;
    double m_boxWidth = -1; // of the box the bars were fitted to; below 0: none yet
    bool m_drawable = false;
    double m_symbolWidth = 0; // twips, quiet zones left out
    QList<Bar> m_bars;
    QList<QRectF> m_rectangles; // kept for the next label's bars
};

// Why drawBarcode draws no barcode of the number in the box, in a few plain words ("too long
// for the label"); empty when it draws one.
QString barcodeRefusal(const BarcodeBox& box, const QString& number);
