#pragma once

#include <QString>

// Every message box of the program goes through this service: the program shows a real
// box, tests script the answers and read what was shown.
class MessageService
{
public:
    enum class Icon { None, Exclamation, Information };
    // YesNo asks a question whose default answer is No.
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageService() = default;
    virtual Answer show(const QString& text, const QString& title, Icon icon,
                        Buttons buttons = Buttons::Ok) = 0;
};
