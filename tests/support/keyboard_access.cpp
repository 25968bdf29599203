/*
 * Walks a window's focus chain with real Tab or Shift+Tab presses and reads what QAccessible gives
 * a screen reader for each control; tabChain and backTabChain share walk, which starts from
 * firstInChain when no first control is given, and announced looks up each expected line's control
 * and joins its announced name.
 */
#include "keyboard_access.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace keyboardaccess
{
namespace
{

QWidget* firstInChain(QWidget* window)
{
    // The chain is circular: the search starts after the window and ends when the window comes
    // round again, taking the first control that is shown, enabled and takes Tab focus.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

QStringList walk(QWidget* window, QWidget* first, Qt::KeyboardModifiers modifiers)
{
    QStringList met;
    if (!first)
        first = firstInChain(window);
    if (!first)
        return met;
    // Activation comes through the window system: until it has, the focus stays elsewhere.
    window->activateWindow();
    // Gives up with no controls when the window does not become active within qWaitFor's wait.
    if (!QTest::qWaitFor([window] { return window->isActiveWindow(); }))
        return met;
    first->setFocus(Qt::TabFocusReason);
    // The control that really took the focus, which need not be first.
    QWidget* at = QApplication::focusWidget();
    // A chain longer than this is running round something that keeps the focus.
    for (int step = 0; at && step < 500; ++step) {
        if (at != window && !window->isAncestorOf(at))
            break;
        met << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab, modifiers);
        QWidget* next = QApplication::focusWidget();
        if (next == first || next == at)
            break;
        at = next;
    }
    return met;
}

} // namespace

QStringList tabChain(QWidget* window, QWidget* first)
{
    return walk(window, first, Qt::NoModifier);
}

QStringList backTabChain(QWidget* window, QWidget* first)
{
    return walk(window, first, Qt::ShiftModifier);
}

QString focusedName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

QString accessibleName(QWidget* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString accessibleDescription(QWidget* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    return iface ? iface->text(QAccessible::Description) : QString();
}

QString announcedName(QWidget* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return QString();
    const auto labels = iface->relations(QAccessible::Label);
    // A caption given as buddy; a group box around a control is a label too, but names the
    // group, not the control.
    for (const auto& [label, relation] : labels) {
        const QString text = label->text(QAccessible::Name);
        // A relation whose label is a QLabel with empty text is passed over as well.
        if (qobject_cast<QLabel*>(label->object()) && !text.isEmpty())
            return text;
    }
    return iface->text(QAccessible::Name);
}

QStringList announced(QWidget* window, const QStringList& expected)
{
    QStringList lines;
    for (const QString& line : expected) {
        // The objectName is the text before the first ": ", so "del1: Deliver to" looks up del1; a
        // line without ": " is taken whole as the name.
        const QString name = line.section(QStringLiteral(": "), 0, 0);
        auto* control = window->findChild<QWidget*>(name);
        lines << name + QStringLiteral(": ") +
                     (control ? announcedName(control) : QStringLiteral("(no such control)"));
    }
    return lines;
}

} // namespace keyboardaccess
