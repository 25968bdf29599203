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
// buddy), else its accessible name. On some platforms a combo box's own name is the entry it
// shows, and its caption reaches the reader only as its label.
QString announcedName(QWidget* control);

// Each "objectName: name" line of `expected` again, with the announced name of the window's
// control of that objectName: compare the two lists to check a screen's names at once.
QStringList announced(QWidget* window, const QStringList& expected);

} // namespace keyboardaccess
