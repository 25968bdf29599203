#pragma once

class QComboBox;

// Makes a combo box take typed text as typed: editable, typed text never added to the list,
// and no completion from the list, which would store "30.00" for a typed "3" or "Box" for
// "box". A list entry is still chosen by picking it from the list.
void keepTypedText(QComboBox* combo);
