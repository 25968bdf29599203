#pragma once

#include <QString>
#include <QStringList>

// Every message box of the program goes through this service: the program shows a real
// box, tests script the answers and read what was shown.
class MessageService
{
public:
    enum class Icon { None, Exclamation, Information };
    // Enter presses the first button of Ok and OkCancel, and No of YesNo: a question that
    // would lose something is not answered by a stray key.
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageService() = default;
    virtual Answer show(const QString& text, const QString& title, Icon icon,
                        Buttons buttons = Buttons::Ok) = 0;
    // A question with buttons of its own, captions in order: gives the index of the button
    // pressed. Enter presses defaultButton; Escape or the close box gives escapeButton.
    virtual int choose(const QString& text, const QString& title, Icon icon,
                       const QStringList& buttons, int defaultButton, int escapeButton) = 0;
};
