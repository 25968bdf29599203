#include "screens/common/screens.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "screens/common/screen_scroll_area.h"

Screens::Screens(Seams seams) : m_seams(std::move(seams)) {}

void Screens::define(const QString& name, Kind kind, Factory make)
{
    m_defs.insert(name, Definition{kind, std::move(make)});
}

QWidget* Screens::ifOpen(const QString& name) const
{
    const auto it = m_open.constFind(name);
    return it == m_open.cend() ? nullptr : it->data();
}

QWidget* Screens::obtain(const QString& name)
{
    if (QWidget* open = ifOpen(name))
        return open;
    const auto def = m_defs.constFind(name);
    if (def == m_defs.cend())
        return nullptr;
    QWidget* screen = def->make(*this);
    // A screen that could not be made has told the user why.
    if (!screen)
        return nullptr;
    screen->setObjectName(name);
    // Dialogs belong to the main window, so they go with it and centre over it.
    if (def->kind == Kind::Dialog && !screen->parentWidget() && m_mdiArea)
        screen->setParent(m_mdiArea->window(), screen->windowFlags());
    m_open.insert(name, screen);
    if (def->kind != Kind::Dialog && m_mdiArea) {
        // A child screen scrolls inside its frame where the main window is too small for it.
        QWidget* held = screen;
        if (def->kind == Kind::Child)
            held = new ScreenScrollArea(screen);
        QMdiSubWindow* frame = m_mdiArea->addSubWindow(held);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setObjectName(name + QStringLiteral("Frame"));
        frame->setWindowTitle(screen->windowTitle());
        frame->setWindowIcon(screen->windowIcon());
        if (def->kind == Kind::Window) {
            // A maximised screen would otherwise pull this one into its state whenever it
            // is activated; the other screens maximise themselves as they open.
            m_mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
            frame->move(0, 0);
            frame->showNormal();
            return screen;
        }
        // Screens place their controls themselves and have no size of their own: in its
        // normal state a screen fills the client area.
        frame->setGeometry(QRect(QPoint(0, 0), m_mdiArea->viewport()->size()));
        // Every child screen opens maximised, whichever screen asked for it.
        frame->showMaximized();
    }
    return screen;
}

void Screens::closeIfOpen(const QString& name)
{
    QWidget* screen = ifOpen(name);
    if (!screen)
        return;
    m_open.remove(name);
    if (QMdiSubWindow* frame = frameOf(screen)) {
        frame->close();
        delete frame;
    } else {
        if (auto* dialog = qobject_cast<QDialog*>(screen))
            dialog->reject();
        delete screen;
    }
}

QMdiSubWindow* Screens::frameOf(QWidget* screen)
{
    if (!screen)
        return nullptr;
    QWidget* parent = screen->parentWidget();
    // A child screen sits in its scroll area's viewport.
    if (parent && parent->parentWidget() &&
        ScreenScrollArea::screenIn(parent->parentWidget()) == screen)
        parent = parent->parentWidget()->parentWidget();
    return qobject_cast<QMdiSubWindow*>(parent);
}

void Screens::openMaximized(const QString& name)
{
    QWidget* screen = obtain(name);
    if (QMdiSubWindow* frame = frameOf(screen)) {
        frame->showMaximized();
        m_mdiArea->setActiveSubWindow(frame);
        frame->raise();
    }
}

void Screens::open(const QString& name)
{
    QWidget* screen = obtain(name);
    if (QMdiSubWindow* frame = frameOf(screen)) {
        frame->show();
        m_mdiArea->setActiveSubWindow(frame);
        frame->raise();
    }
}

int Screens::execDialog(const QString& name)
{
    auto* dialog = qobject_cast<QDialog*>(obtain(name));
    if (!dialog)
        return QDialog::Rejected;
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();
    // Closing a dialog drops what it held; the next use loads it afresh.
    if (guard && ifOpen(name) == guard)
        m_open.remove(name);
    delete guard.data();
    return result;
}
