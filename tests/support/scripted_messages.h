#pragma once

#include <QList>
#include <QQueue>
#include <QString>

#include "core/common/message_service.h"

// Answers message boxes from a script (the default button, as Enter would, when the script
// is empty) and keeps what was shown.
class ScriptedMessages : public MessageService
{
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
        QStringList choices; // a choose() box's own buttons; empty for the others
        int defaultChoice = -1;
    };

    Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    int choose(const QString& text, const QString& title, Icon icon, const QStringList& buttons,
               int defaultButton, int escapeButton) override;

    void answerNext(Answer answer) { m_answers.enqueue(answer); }
    // The caption of the button pressed in the next choose() box.
    void chooseNext(const QString& button) { m_choices.enqueue(button); }
    // Runs when the next box is shown, before it is answered (e.g. to look at the screens).
    void onNext(std::function<void()> hook) { m_hooks.enqueue(std::move(hook)); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QQueue<Answer> m_answers;
    QQueue<QString> m_choices;
    QQueue<std::function<void()>> m_hooks;
    QList<Shown> m_shown;
};
