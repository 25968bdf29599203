#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// Draws a picture from the embedded artwork at the given size.
QPixmap artwork(const QString& path, QSize size, QColor background = Qt::transparent);
