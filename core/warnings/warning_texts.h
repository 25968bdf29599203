#pragma once

#include <array>

#include <QString>

// One ready-made warning: the caption of its button and its text, three lines joined by
// CR LF, an empty line being an empty text between the pairs.
struct WarningText {
    QString caption;
    QString text;
};

// The nine warnings, in the order of their buttons.
const std::array<WarningText, 9>& warningTexts();
