#pragma once

#include <QStringList>

class QWidget;

// Keyboard and screen-reader checks: the focus chain as a user meets it with Tab, and what a
// screen reader is told about each control.
namespace keyboardaccess
{

// Gives `first` (or the window's first control in its chain) the focus, then presses Tab until
// the focus comes back, leaves the window or stops moving; the objectNames in the order met.
QStringList tabChain(QWidget* window, QWidget* first = nullptr);

// Shift+Tab from `first` the same way: the backwards chain.
QStringList backTabChain(QWidget* window, QWidget* first = nullptr);

// The objectName of the control that has the focus; empty when none has.
QString focusedName();

// The name and description a screen reader announces, through QAccessible.
QString accessibleName(QWidget* control);
QString accessibleDescription(QWidget* control);

// What a screen reader announces a control as: the text of the label that labels it (a
// buddy), else its accessible name. A combo box's name is its current text on some
// platforms, and its label is told through that relation.
QString accessibleLabel(QWidget* control);

} // namespace keyboardaccess
