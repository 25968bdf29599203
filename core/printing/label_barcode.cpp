#include "core/printing/label_barcode.h"

#include <memory>

#include <QList>
#include <QRectF>
#include <QStringList>

#include <zint.h>

#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"

namespace
{

constexpr int Black = 0;
// A bar no narrower than one dot of a 203 dpi thermal printer, and no wider than a scanner
// needs; Code 128 wants ten modules of white at each end.
constexpr double NarrowestModule = 7.2; // twips
constexpr double WidestModule = 20;
constexpr int QuietModules = 10;
constexpr double TextGap = 20; // between the bars and their text

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// The number as Code 128 in the box, and the width of its narrowest bar; no symbol, and why,
// when it cannot be drawn there.
Symbol encode(const BarcodeBox& box, const QString& number, double* module, QString* refusal)
{
    if (number.trimmed().isEmpty()) {
        *refusal = QStringLiteral("no consignment number");
        return nullptr;
    }
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        *refusal = QStringLiteral("no memory for the barcode");
        return nullptr;
    }
    symbol->symbology = BARCODE_CODE128;
    // Zint takes UTF-8 and refuses what Code 128's Latin-1 cannot hold.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray data = number.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        QStringList lacked;
        for (const char32_t c : number.toUcs4()) {
            const QString one = u'"' + QString::fromUcs4(&c, 1) + u'"';
            if (c > 0xFF && !lacked.contains(one))
                lacked << one;
        }
        *refusal = lacked.isEmpty()
                       ? QStringLiteral("a barcode cannot hold it")
                       : QStringLiteral("a barcode cannot hold %1").arg(lacked.join(u", "));
        return nullptr;
    }
    const double boxWidth = box.right - box.left;
    *module = std::min(WidestModule, boxWidth / (symbol->width + 2 * QuietModules));
    if (*module < NarrowestModule) {
        *refusal = QStringLiteral("too long for the label");
        return nullptr;
    }
    return symbol;
}

} // namespace

QString barcodeRefusal(const BarcodeBox& box, const QString& number)
{
    double module = 0;
    QString refusal;
    encode(box, number, &module, &refusal);
    return refusal;
}

bool drawBarcode(PrintSurface& surface, const BarcodeBox& box, const QString& number)
{
    return BarcodeDrawer().draw(surface, box, number);
}

bool BarcodeDrawer::draw(PrintSurface& surface, const BarcodeBox& box, const QString& number)
{
    const double boxWidth = box.right - box.left;
    if (boxWidth != m_boxWidth || number != m_number) {
        m_number = number;
        m_boxWidth = boxWidth;
        m_bars.clear();
        double module = 0;
        QString refusal;
        const Symbol symbol = encode(box, number, &module, &refusal);
        m_drawable = bool(symbol);
        if (!symbol)
            return false;
        m_symbolWidth = module * symbol->width;
        // The bars in Zint's units, where the symbol is symbol->width modules wide.
        const double scale = module / (symbol->vector->width / symbol->width);
        for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
            m_bars.append({r->x * scale, r->width * scale});
    }
    if (!m_drawable)
        return false;

    const double left = box.left + (boxWidth - m_symbolWidth) / 2;

    surface.setFontSize(box.textPoints);
    const double textHeight = surface.TextHeight(number);
    const double barsBottom = box.bottom - textHeight - TextGap;
    if (barsBottom <= box.top)
        return false;

    m_rectangles.clear();
    m_rectangles.reserve(m_bars.size());
    for (const Bar& b : m_bars)
        m_rectangles.append(QRectF(left + b.x, box.top, b.width, barsBottom - box.top));
    surface.FillRectangles(m_rectangles, Black);

    const double textWidth = surface.TextWidth(number);
    printAt(surface, box.left + (boxWidth - textWidth) / 2, barsBottom + TextGap, box.textPoints,
            number);
    return true;
}
