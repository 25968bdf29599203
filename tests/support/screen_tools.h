#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>

class QAbstractItemView;
class MSFlexGrid;
class PickValues;

// Working a screen as a user does: controls found by objectName, clicked, typed into, and
// what the screen shows read back. Message boxes of the program go through ScriptedMessages
// (TestDesk::messages); answerNextMessageBox is for the few the platform shows itself.
namespace screentools
{

// The control of that objectName; a missing one ends the test program with its name, as a
// renamed control must not pass unnoticed.
template <class T = QWidget> T* child(QWidget* screen, const QString& name)
{
    T* w = screen->findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// QTest::keyClicks takes ASCII only; other letters go in as the text of a key.
void keyClicks(QWidget* widget, const QString& text);

// A left click on the middle of a button (push, radio or check box).
void click(QWidget* screen, const QString& button);

// Picks the entry of that text from a combo box's list, as the user does with the mouse.
void pick(QWidget* screen, const QString& name, const QString& text);

// Types over what a box holds, as the user does: click into it, select it all, delete, type.
// Takes a line edit, an editable combo box or a spin box; a list-only combo box gets the
// entry of that text picked, as the user picks it from the list.
void type(QWidget* screen, const QString& name, const QString& text);

// The entries of a combo box's list, in order.
QStringList items(const QComboBox* combo);
// The entries of a pick list, in order.
QStringList items(const PickValues& values);

// One column of a table as it shows, top to bottom.
QStringList column(const QAbstractItemView* table, int col);

// One column of a grid's entries: from the first row below the headings down to the first
// row whose first cell is empty.
QStringList column(const MSFlexGrid* grid, int col);

// A click on a cell of a grid (rows counted as the grid does, headings in row 0), scrolled
// into view first.
void clickCell(MSFlexGrid* grid, int row, int col, Qt::KeyboardModifiers keys = {});

// Answers the next message box the platform shows (one not going through the message
// service, as a file dialog's question) with the button given; its text goes to *text.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr);

} // namespace screentools
