/*
 * Appends each message to the log and answers it without waiting.
 */
#include "logging_message_service.h"

#include <QFile>

MessageService::Answer LoggingMessageService::show(const QString& text, const QString& title, Icon,
                                                   Buttons buttons)
{
    QFile log(m_path);
    // When the log cannot be opened the message goes unrecorded but is still answered.
    if (log.open(QIODevice::Append)) {
        log.write((title + u'|' + text + u'\n').toUtf8());
        log.close();
    }
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}
