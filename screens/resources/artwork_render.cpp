// Run by the build: draws each SVG of the artwork at its own size, with the program's font
// substitutes, into <folder>/<name>.svg.argb, the picture as ui/drawn_artwork.h reads it:
// the program takes finished pictures without decoding any.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

#include "core/common/drawn_artwork.h"
#include "core/common/font_substitutes.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    registerFontSubstitutes();
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: artwork_render <folder> <svg>...\n");
        return 2;
    }
    const QDir folder(args[1]);
    for (const QString& svg : args.mid(2)) {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(svg));
            return 1;
        }
        QImage picture(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter);
        painter.end();
        QFile out(folder.filePath(QFileInfo(svg).fileName() + QStringLiteral(".argb")));
        if (!out.open(QIODevice::WriteOnly) || !drawnartwork::write(out, picture)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    return 0;
}
