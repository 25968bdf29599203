#pragma once

#include <QString>

#include "core/common/message_service.h"

// For runs of the real program under test: each message is appended to a file as
// "title|text" and answered with OK (Yes to a question), so no box waits for a hand that is not
// there.
class LoggingMessageService : public MessageService
{
public:
    explicit LoggingMessageService(QString path) : m_path(std::move(path)) {}
    Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons) override;

private:
    QString m_path;
};
