/*
 * Maps three commonly named families to installed metric-compatible ones, and builds screen fonts
 * by looking a family up in the installed list, ignoring case, before trying its registered
 * substitute. screenFont relies on registerFontSubstitutes having run; without it,
 * QFont::substitute gives back the family itself.
 */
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
    const QStringList installed = QFontDatabase::families();
    // Named as the font system names it, whatever the letter case it was asked by.
    const auto find = [&installed](const QString& name) {
        for (const QString& f : installed)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return QString();
    };
    QString chosen = find(family);
    if (chosen.isEmpty())
        chosen = find(QFont::substitute(family));
    // If neither the family nor its substitute is installed, the font keeps the requested name and
    // Qt's own matching decides.
    QFont font(chosen.isEmpty() ? family : chosen);
    font.setPointSizeF(points);
    return font;
}
