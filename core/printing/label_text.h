#pragma once

#include <QString>
#include <QStringList>

struct CompanyDetails;
class PrintSurface;

// Texts the label layouts share, and the one way they put a text on a label.

// The parts joined by "," with "." at the end, no spaces added: "a,b,c.".
QString commaJoined(const QStringList& parts);

// The sender's five lines as one line, commaJoined.
QString senderLine(const CompanyDetails& sender);

// "Label software by " and the maker's web address, for a credit that gives the telephone
// on a line of its own.
QString creditWebLine();

// The credit on one line: web address and telephone number.
QString creditLine();

// A label colour: a whole decimal colour number, 0 to 16777215, blanks around it allowed.
// Anything else is a job failure; above 24 bits a number is no colour.
int labelColour(const QString& colour);

// A frame in the label colour around a white area, its band 250 twips wide, both edges
// outlined in black.
void drawLabelFrame(PrintSurface& surface, double left, double top, double right, double bottom,
                    int colour);

// One line of text with its top-left corner at (x, y) twips, in the font size given and
// whatever font and colour the surface holds.
void printAt(PrintSurface& surface, double x, double y, double points, const QString& text);

// The same inside a box whose right edge is at `right`.
// A text that would reach the edge is drawn smaller until it stands clear of it, down to
// 6 points; one still too long at 6 points is cut there.
void printAt(PrintSurface& surface, double x, double y, double points, const QString& text,
             double right);
