#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

// The artwork as the build draws it from the SVGs, embedded uncompressed: a header of four
// 32-bit words (width, height, 1 when every pixel is opaque, 0) and then the premultiplied
// ARGB pixels row by row, as QImage keeps them. The program shows them in place, without
// parsing, decoding or copying anything.
namespace drawnartwork
{

// Writes a picture drawn in Format_ARGB32_Premultiplied; false when the write fails.
bool write(QIODevice& device, const QImage& picture);

// The picture held in data, sharing it (which must outlive the image); a null image when the
// data is not such a picture. An opaque picture comes as Format_RGB32.
QImage read(const uchar* data, qint64 size);

// The picture the build drew for an artwork path (":/banner.svg" from ":/banner.svg.argb"),
// or a null image.
QImage fromResource(const QString& path);

} // namespace drawnartwork
