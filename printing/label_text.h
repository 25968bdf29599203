#pragma once

#include <QString>

#include "settings/company_details.h"

class PrintSurface;

// Texts that several label layouts print, and the one way they put a text on a label.

// The sender's five fields joined by "," with "." at the end; no spaces are added.
QString senderLine(const CompanyDetails& sender);

// "Label software by " and the maker's web address.
QString creditLine();
// The credit line followed by the maker's telephone number.
QString creditLineWithTelephone();

// One line of text with its top-left corner at (x, y) twips, in the font size given and
// whatever font and colour the surface holds.
void printAt(PrintSurface& surface, double x, double y, double points, const QString& text);
