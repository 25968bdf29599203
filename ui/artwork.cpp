#include "ui/artwork.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap artwork(const QString& path, QSize size, QColor background)
{
    QPixmap picture(size);
    picture.fill(background);
    QPainter painter(&picture);
    QSvgRenderer(path).render(&painter);
    return picture;
}
