#include "scripted_messages.h"

#include <QStringList>

MessageService::Answer ScriptedMessages::show(const QString& text, const QString& title, Icon icon,
                                              Buttons buttons)
{
    m_shown.append({text, title, icon, buttons, {}, -1});
    if (!m_hooks.isEmpty())
        m_hooks.dequeue()();
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

int ScriptedMessages::choose(const QString& text, const QString& title, Icon icon,
                             const QStringList& buttons, int defaultButton, int)
{
    m_shown.append({text, title, icon, Buttons::Ok, buttons, defaultButton});
    if (!m_hooks.isEmpty())
        m_hooks.dequeue()();
    if (m_choices.isEmpty())
        return defaultButton;
    const QString pressed = m_choices.dequeue();
    if (!buttons.contains(pressed))
        qFatal("no button %s in the box \"%s\"", qPrintable(pressed), qPrintable(text));
    return int(buttons.indexOf(pressed));
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out.append(s.text);
    return out;
}
