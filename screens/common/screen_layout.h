#pragma once

#include <QString>

class QLabel;
class QWidget;
class Screens;

// The heading every child screen carries: Times New Roman 24 bold, centred on white with a
// border, at top 120 and left 480, as wide as the main window less 960 twips.
QLabel* makeScreenTitle(QWidget* screen, const QString& text, const Screens& screens);

// A label of the previews that show what a file holds: named, plain text (never markup from
// the file), wrapped.
QLabel* plainLabel(QWidget* parent, const char* name, const QString& text = {});

// A widget filled with a background colour and writing in a text colour (colour numbers).
void paintColours(QWidget* widget, int background, int text = 0);

// Fixed dialogs stand in the middle of the screen their owner window is on, frame included.
// Call it once the dialog has its final size, as it shows.
void centreOnScreen(QWidget* dialog);

// The main window's width in twips (the basis of every child screen's layout).
int mainWindowWidthTwips(const Screens& screens);
