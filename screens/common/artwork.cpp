#include "screens/common/artwork.h"

#include <QPainter>

#include "core/common/drawn_artwork.h"

QPixmap artwork(const QString& path, QSize size, QColor background)
{
    // The build has drawn the artwork at its own size. Where the background would not show,
    // the picture is used as it lies in the program, without a copy.
    QImage drawn = drawnartwork::fromResource(path);
    if (drawn.size() == size && (drawn.format() == QImage::Format_RGB32 || background.alpha() == 0))
        return QPixmap::fromImage(std::move(drawn));

    QPixmap picture(size);
    picture.fill(background);
    if (!drawn.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(), size), drawn);
    }
    return picture;
}
