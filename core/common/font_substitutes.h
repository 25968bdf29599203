#pragma once

#include <QFont>
#include <QString>

// The fonts the screens, the artwork and the printed layouts name stand for metric-compatible
// ones that are installed: "Arial" and "MS Sans Serif" for Liberation Sans, "Times New Roman"
// for Liberation Serif.
void registerFontSubstitutes();

// A screen's font of the named family: the family itself when it is installed, otherwise the
// one it stands for. Qt would come to the same font, but only after searching the font system
// for stand-ins, which a screen's first paint would wait for.
QFont screenFont(const QString& family, qreal points);
