#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Screen positions and sizes are kept in twips and turned into pixels here only.
// The screens are laid out for 96 dots per inch: 15 twips to the pixel.
namespace twips
{

constexpr int PerInch = 1440;
constexpr int PerPixel = 15;

constexpr int toPixels(double t)
{
    return static_cast<int>(t >= 0 ? t / PerPixel + 0.5 : t / PerPixel - 0.5);
}
constexpr int fromPixels(int pixels)
{
    return pixels * PerPixel;
}

inline QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
inline QSize size(int width, int height)
{
    return QSize(toPixels(width), toPixels(height));
}

} // namespace twips
