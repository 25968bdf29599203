#pragma once

#include <QDialog>

#include "core/settings/timer_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class Screens;

// The courier and alarm settings dialog. It holds the one TimerSettings of the run; each
// creation reads Timer.txt again.
class TimerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TimerForm(Screens& screens);

    const TimerSettings& settings() const { return m_settings; }
    // The alarm clears its switch in memory once it has gone off; the file keeps it.
    void setAlarmOn(bool on) { m_settings.AlarmOn = on; }
    // What the two lists show now, saved or not: "16:30", or ":" when nothing is chosen.
    QString alarmText() const;
    // The courier and sender texts as the boxes hold them, for the dispatch sheet.
    TimerSettings shownSettings() const;

    // Reads Timer.txt into the settings and the text boxes; ticks the box when the alarm is
    // on but never clears it. A file that cannot be read counts as empty texts, alarm off.
    void LoadTimerSettings();
    void FillTimerForm();
    // The dialog into the settings, then Timer.txt rewritten; a failed write is a JobFailure.
    void SaveTimerSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void saveClicked();

    Screens& m_screens;
    TimerSettings m_settings;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QLineEdit* m_text4 = nullptr;
    QLineEdit* m_text5 = nullptr;
    QLineEdit* m_text6 = nullptr;
    QLineEdit* m_text7 = nullptr;
    QLineEdit* m_text8 = nullptr;
};
