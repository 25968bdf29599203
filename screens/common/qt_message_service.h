/*
 * Implements the message service with on-screen boxes: show for the fixed button sets, choose for
 * a list of named buttons.
 */
#pragma once

#include "core/common/message_service.h"

// Message boxes on screen.
class QtMessageService : public MessageService
{
public:
    Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    int choose(const QString& text, const QString& title, Icon icon, const QStringList& buttons,
               int defaultButton, int escapeButton) override;
};
