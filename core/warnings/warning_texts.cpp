/*
 * Holds the nine ready-made warnings in one static table, built on the first call, and returns a
 * reference to it.
 */
#include "core/warnings/warning_texts.h"

const std::array<WarningText, 9>& warningTexts()
{
    // Each text splits at its two CR LF pairs into three lines. A one-word warning has an empty
    // line on each side of the word. "Live Plants" has an empty last line.
    static const std::array<WarningText, 9> texts = {{
        {QStringLiteral("Do Not Bend"), QStringLiteral("Do\r\nNot\r\nBend")},
        {QStringLiteral("Do Not Crush"), QStringLiteral("Do\r\nNot\r\nCrush")},
        {QStringLiteral("Glass"), QStringLiteral("\r\nGlass\r\n")},
        {QStringLiteral("Fragile"), QStringLiteral("\r\nFragile\r\n")},
        {QStringLiteral("Handle with Care"), QStringLiteral("Handle\r\nwith\r\nCare")},
        {QStringLiteral("This Way Up"), QStringLiteral("This\r\nWay\r\nUp")},
        {QStringLiteral("Do Not Drop"), QStringLiteral("Do\r\nNot\r\nDrop")},
        {QStringLiteral("Heavy"), QStringLiteral("\r\nHeavy\r\n")},
        {QStringLiteral("Live Plants"), QStringLiteral("Live\r\nPlants\r\n")},
    }};
    return texts;
}
