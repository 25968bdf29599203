#pragma once

class QComboBox;
class QString;
class Screens;

// The listing and selecting steps both printer choices share.

// Fills the list with the installed printers in system order and selects the first; when
// they cannot be listed, tells the user to check the printer.
void listPrinters(QComboBox* combo, Screens& screens);

// Makes the printer of the selected entry current. When no entry is selected (the list is
// empty or the user typed over it) or no printer has that name, says "No Printer Selected!",
// leaves the current printer as it was and returns false.
bool choosePrinter(const QComboBox* combo, Screens& screens);

// The name of the selected entry; empty when none is selected (see choosePrinter).
QString selectedPrinter(const QComboBox* combo);

// Tells the user that no printer could be chosen.
void sayNoPrinterSelected(Screens& screens);

// False, and the user told why, when no document can reach a printer on this system at all.
bool printingPossible(Screens& screens);
