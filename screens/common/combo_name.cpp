/*
 * Puts the accessible name on the combo box and on a hidden label that is the box's buddy, named
 * after the box plus "Name".
 */
#include "screens/common/combo_name.h"

#include <QComboBox>
#include <QLabel>

void nameComboBox(QComboBox* combo, const QString& name)
{
    combo->setAccessibleName(name);
    auto* caption = new QLabel(name, combo->parentWidget());
    caption->setObjectName(combo->objectName() + QStringLiteral("Name"));
    caption->setBuddy(combo);
    caption->hide();
}
