#pragma once

class QComboBox;
class QString;

// Names a combo box that has no caption of its own for screen readers. Some platforms name a
// combo box only by the label it is labelled by (else by the entry it shows), so the name also
// goes on a hidden label, the box's buddy.
void nameComboBox(QComboBox* combo, const QString& name);
