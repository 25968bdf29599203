/*
 * Drives screens as a user would: controls are found by objectName through child(), which ends the
 * program when one is missing, then clicked or typed into with QTest events, and their contents
 * are read back as string lists.
 */
#include "screen_tools.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "core/history/pick_values.h"
#include "dialog_hook.h"
#include "screens/common/msflexgrid.h"

namespace screentools
{

void keyClicks(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII goes through QTest::keyClick; other characters are sent as press and release with
        // no key code, only their text.
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), {});
        }
    }
}

void click(QWidget* screen, const QString& button)
{
    QTest::mouseClick(child<QAbstractButton>(screen, button), Qt::LeftButton);
}

void pick(QWidget* screen, const QString& name, const QString& text)
{
    auto* combo = child<QComboBox>(screen, name);
    // findText gives -1 for a missing entry, which leaves the combo with no current item.
    combo->setCurrentIndex(combo->findText(text));
}

void type(QWidget* screen, const QString& name, const QString& text)
{
    auto* box = child<QWidget>(screen, name);
    QWidget* typedInto = box;
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        // A list-only combo box cannot be typed into, so the entry is picked instead.
        if (!combo->isEditable())
            return pick(screen, name, text);
        typedInto = combo->lineEdit();
    } else if (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QAbstractSpinBox*>(box)) {
        qFatal("%s is no box to type into", qPrintable(name));
    }
    // A hidden screen cannot be clicked; the focus then comes as from the mouse.
    if (typedInto->isVisible())
        QTest::mouseClick(typedInto, Qt::LeftButton);
    else
        typedInto->setFocus(Qt::MouseFocusReason);
    // Select-all then backspace clears the old contents, so the typed text replaces it.
    QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(typedInto, Qt::Key_Backspace);
    keyClicks(typedInto, text);
}

QStringList items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

QStringList items(const PickValues& values)
{
    QStringList out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append(values.value(i));
    return out;
}

QStringList column(const QAbstractItemView* table, int col)
{
    const QAbstractItemModel* model = table->model();
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, col).data().toString());
    return out;
}

QStringList column(const MSFlexGrid* grid, int col)
{
    QStringList out;
    // Row 0 holds the headings; the first row with an empty first cell ends the list.
    for (int r = 1; r < grid->rows() && !grid->textMatrix(r, 0).isEmpty(); ++r)
        out.append(grid->textMatrix(r, col));
    return out;
}

void clickCell(MSFlexGrid* grid, int row, int col, Qt::KeyboardModifiers keys)
{
    // Pending events are handled first so the grid shows the program's latest moves before the
    // click.
    QCoreApplication::processEvents(); // the highlight follows the program's moves first
    // Grid rows count the heading row, so model row = grid row - 1.
    const QModelIndex at = grid->model()->index(row - 1, col);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(at).center());
}

void answerNextMessageBox(QMessageBox::StandardButton button, QString* text)
{
    whenDialogShows([button, text](QDialog* box) {
        // Dialogs that are not message boxes are left alone.
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            if (text)
                *text = message->text();
            QTest::mouseClick(message->button(button), Qt::LeftButton);
        }
    });
}

} // namespace screentools
