#pragma once

#include <QDialog>

#include "core/courier/collection_alarm.h"

class Screens;

// The collection alarm's dialog: offers to print the courier dispatch sheet.
class PrintFaxList : public QDialog
{
    Q_OBJECT
public:
    explicit PrintFaxList(Screens& screens);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Screens& m_screens;
};

// The alarm's desk: the settings dialog holds the switch and the time, PrintFaxList rings.
// Each call finds the settings dialog again, as ringing may close and load it meanwhile.
class ScreensAlarmDesk : public CollectionAlarmDesk
{
public:
    explicit ScreensAlarmDesk(Screens& screens) : m_screens(screens) {}

    const Seams& seams() const override;
    bool hasSettings() override;
    QString alarmText() override;
    bool alarmOn() override;
    void setAlarmOn(bool on) override;
    bool alarmShowing() override;
    bool jobRunning() override;
    void ring() override;

private:
    Screens& m_screens;
};
