#include "core/common/font_substitutes.h"

#include <QFontDatabase>
#include <QStringList>

void registerFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
}

QFont screenFont(const QString& family, qreal points)
{
    const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    QFont font(installed ? family : QFont::substitute(family));
    font.setPointSizeF(points);
    return font;
}
