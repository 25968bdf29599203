#pragma once

#include <QColor>

// A colour is one integer: red + 256 * green + 65536 * blue.
inline QColor colourFromNumber(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

inline int colourNumber(const QColor& colour)
{
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}
