#include "screens/common/typed_combo.h"

#include <QComboBox>

void keepTypedText(QComboBox* combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer the line edit keeps every key as typed, and Enter matches a list
    // entry only when the text is that entry exactly, case included.
    combo->setCompleter(nullptr);
}
