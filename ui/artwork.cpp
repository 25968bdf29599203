#include "ui/artwork.h"

#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

QPixmap artwork(const QString& path, QSize size, QColor background)
{
    QPixmap picture(size);
    picture.fill(background);
    QPainter painter(&picture);
    // The build draws the artwork ahead at its own size, as raw pixels (":/x.svg" as
    // ":/x.svg.argb"), so start-up neither parses SVG nor loads the fonts of the captions.
    // Only another size is drawn here.
    const QByteArray pixels = QResource(path + QStringLiteral(".argb")).uncompressedData();
    if (pixels.size() == qsizetype(size.width()) * size.height() * 4) {
        painter.drawImage(0, 0,
                          QImage(reinterpret_cast<const uchar*>(pixels.constData()), size.width(),
                                 size.height(), QImage::Format_ARGB32_Premultiplied));
    } else {
        QSvgRenderer(path).render(&painter);
    }
    return picture;
}
