#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// The picture of an artwork SVG (":/name.svg") as the build drew it, on the background, at the
// given size (scaled when that is not its own).
QPixmap artwork(const QString& path, QSize size, QColor background = Qt::transparent);
