#pragma once

// The fonts the screens, the artwork and the printed layouts name stand for metric-compatible
// ones that are installed: "Arial" and "MS Sans Serif" for Liberation Sans, "Times New Roman"
// for Liberation Serif.
void registerFontSubstitutes();
