#pragma once

#include <QStringList>

class PrintSurface;

// A page to measure a printer by, on the paper and in the orientation of a label stock (as
// printLabelStock numbers them): corner marks, a ruler along the top and down the left and a
// centre cross, each at a fixed distance from the paper's edges, and the caption's lines.
// A printer that prints true puts every mark exactly where its distance says.
void printCalibrationPage(PrintSurface& surface, int stock, const QStringList& caption);

// Where the marks stand, in millimetres from the paper's edges.
namespace calibration
{
constexpr double CornerInset = 10; // corner marks' corner points
constexpr double CornerArm = 10;
constexpr double RulerInset = 25; // the top ruler's line from the top edge, the left one's from
                                  // the left edge
constexpr double CrossArm = 5;
} // namespace calibration
