/*
 * Stores premultiplied ARGB pictures as a raw 16-byte header followed by pixel rows, and reads
 * them back as QImages that wrap the bytes in place. write converts the picture and checks its
 * opacity. read checks size and alignment before wrapping, and fromResource feeds it a .argb
 * resource.
 */
#include "core/common/drawn_artwork.h"

#include <cstring>

#include <QResource>

namespace drawnartwork
{
namespace
{

struct Header {
    quint32 width;
    quint32 height;
    quint32 opaque;
    quint32 unused;
};

bool isOpaque(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

bool write(QIODevice& device, const QImage& picture)
{
    // ARGB32 pixels take 4 bytes each, so every scan line is exactly width * 4 bytes and the rows
    // go out without padding.
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Header header{quint32(pixels.width()), quint32(pixels.height()),
                        isOpaque(pixels) ? 1u : 0u, 0};
    if (device.write(reinterpret_cast<const char*>(&header), sizeof header) != sizeof header)
        return false;
    const qint64 row = qint64(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y) {
        if (device.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), row) != row)
            return false;
    }
    return true;
}

QImage read(const uchar* data, qint64 size)
{
    Header header;
    if (!data || size < qint64(sizeof header))
        return {};
    // Copying the header out means its fields need no alignment; the fields are in the host's byte
    // order, as write left them.
    std::memcpy(&header, data, sizeof header);
    // The pixels start right after the header, and the size must match exactly. For example, a 2
    // by 3 picture is 16 + 2 * 3 * 4 = 40 bytes; any other size is refused.
    const uchar* pixels = data + sizeof header;
    // QImage wants its rows 32-bit aligned.
    if (size != qint64(sizeof header) + qint64(header.width) * header.height * 4 ||
        reinterpret_cast<quintptr>(pixels) % 4 != 0)
        return {};
    return QImage(pixels, int(header.width), int(header.height),
                  header.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

QImage fromResource(const QString& path)
{
    const QResource drawn(path + QStringLiteral(".argb"));
    // A compressed resource's data is the compressed bytes, which read could not wrap.
    if (!drawn.isValid() || drawn.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return read(drawn.data(), drawn.size());
}

} // namespace drawnartwork
