/*
 * Records each box shown, runs the next queued hook, then answers from the queue. When the queue
 * is empty it answers Yes to a Yes/No question and Ok to anything else.
 */
#include "scripted_messages.h"

#include <QStringList>

MessageService::Answer ScriptedMessages::show(const QString& text, const QString& title, Icon icon,
                                              Buttons buttons)
{
    m_shown.append({text, title, icon, buttons});
    // The box is recorded before the hook runs, so a hook can already find it in shown().
    if (!m_hooks.isEmpty())
        m_hooks.dequeue()();
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out.append(s.text);
    return out;
}
