#include "logging_message_service.h"

#include <QFile>

void LoggingMessageService::log(const QString& title, const QString& text) const
{
    QFile log(m_path);
    if (log.open(QIODevice::Append)) {
        log.write((title + u'|' + text + u'\n').toUtf8());
        log.close();
    }
}

MessageService::Answer LoggingMessageService::show(const QString& text, const QString& title, Icon,
                                                   Buttons buttons)
{
    log(title, text);
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

int LoggingMessageService::choose(const QString& text, const QString& title, Icon,
                                  const QStringList&, int defaultButton, int)
{
    log(title, text);
    return defaultButton;
}
