#pragma once

#include <QList>
#include <QQueue>
#include <QString>

#include "core/common/message_service.h"

// Answers message boxes from a script (OK, or Yes to a question, when the script is empty)
// and keeps what was shown.
class ScriptedMessages : public MessageService
{
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };

    Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons) override;

    void answerNext(Answer answer) { m_answers.enqueue(answer); }
    // Runs when the next box is shown, before it is answered (e.g. to look at the screens).
    void onNext(std::function<void()> hook) { m_hooks.enqueue(std::move(hook)); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QQueue<Answer> m_answers;
    QQueue<std::function<void()>> m_hooks;
    QList<Shown> m_shown;
};
