/*
 * Installs one key filter, owned by the screen, on every push button under the screen at the time
 * of the call; buttons added later get none.
 */
#include "screens/common/enter_key.h"

#include <QKeyEvent>
#include <QPushButton>

namespace
{

class EnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Enter or Return counts (the keypad modifier is allowed), and never an
        // auto-repeat, so holding the key clicks once. Any other key goes on to the button.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat())
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void enterPressesButtons(QWidget* screen)
{
    auto* filter = new EnterPresses(screen);
    const QList<QPushButton*> buttons = screen->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        button->installEventFilter(filter);
}
