#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/common/seams.h"

class QMdiArea;
class QMdiSubWindow;

// Every screen and dialog is a single instance, created on first use and destroyed when it
// is closed. This registry owns that rule; screens reach each other only through it.
class Screens : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Child,  // a window inside the main window; shows itself maximised when created
        Dialog, // modal when opened; created hidden when another screen only reads it
        Window, // a window inside the main window that sizes itself and is not maximised
    };
    using Factory = std::function<QWidget*(Screens&)>;

    explicit Screens(Seams seams);

    const Seams& seams() const { return m_seams; }
    MessageService& messages() const { return *m_seams.messages; }

    void setMdiArea(QMdiArea* area) { m_mdiArea = area; }
    QMdiArea* mdiArea() const { return m_mdiArea; }

    void define(const QString& name, Kind kind, Factory make);
    bool isDefined(const QString& name) const { return m_defs.contains(name); }

    // The open instance, created when it is not open; nullptr for a screen not defined.
    QWidget* obtain(const QString& name);
    QWidget* ifOpen(const QString& name) const;
    bool isOpen(const QString& name) const { return ifOpen(name) != nullptr; }
    void closeIfOpen(const QString& name);

    // Creates a child screen if it is not open, maximizes it and brings it to the front.
    void openMaximized(const QString& name);
    // Creates a child screen if it is not open, shows it without changing its state.
    void open(const QString& name);
    // Shows a dialog modally; it is destroyed when it closes. Returns the dialog's result.
    int execDialog(const QString& name);

    // A child screen's frame inside the main window, for its window state.
    static QMdiSubWindow* frameOf(QWidget* screen);

    template <class T> T* obtain() { return qobject_cast<T*>(obtain(name<T>())); }

    // The dispatch list's row counter: lives for the whole run, outliving the entry screen.
    qint16 dispatchRowCounter = 0;
    template <class T> T* ifOpen() const { return qobject_cast<T*>(ifOpen(name<T>())); }

private:
    template <class T> static QString name()
    {
        return QString::fromLatin1(T::staticMetaObject.className());
    }

    struct Definition {
        Kind kind;
        Factory make;
    };
    Seams m_seams;
    QMdiArea* m_mdiArea = nullptr;
    QHash<QString, Definition> m_defs;
    QHash<QString, QPointer<QWidget>> m_open;
};
