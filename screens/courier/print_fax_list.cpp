#include "screens/courier/print_fax_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QVBoxLayout>

#include "screens/printing/job_progress.h"
#include "screens/settings/timer_form.h"
#include "core/settings/timer_settings.h"
#include "core/common/clock.h"
#include "core/common/job_failure.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"

PrintFaxList::PrintFaxList(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Print Dispatch List....."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    auto* inFrame = new QVBoxLayout(frame);
    auto* alert = new QLabel(QStringLiteral("TIMER ALERT."), frame);
    alert->setObjectName(QStringLiteral("Label1"));
    alert->setAlignment(Qt::AlignCenter);
    paintColours(alert, 16777215, 255);
    alert->setAutoFillBackground(false);
    auto* question =
        new QLabel(QStringLiteral("Would you like to PRINT the DISPATCH LIST?"), frame);
    question->setObjectName(QStringLiteral("Label2"));
    question->setAlignment(Qt::AlignCenter);
    inFrame->addWidget(alert);
    inFrame->addWidget(question);
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Print."), this);
    print->setObjectName(QStringLiteral("PrintButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel."), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    print->setDefault(true);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Printing may create the dispatch list, whose set-up closes this dialog: nothing of
    // the dialog is touched once the printer choice returns.
    connect(print, &QPushButton::clicked, this,
            [&screens = m_screens] { screens.execDialog(QStringLiteral("selectprinter")); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
}

void PrintFaxList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        centreOnScreen(this);
}

QString alarmClockText(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

void CheckCollectionAlarm(Screens& screens, CollectionAlarm& state)
{
    auto* settings = screens.obtain<TimerForm>();
    if (!settings)
        return;
    const QString alarm = settings->alarmText();

    const QDateTime now = screens.seams().clock->now();
    if (state.day.isValid() && now.date() != state.day) {
        bool on = false;
        try {
            on = timerfile::read(screens.seams().dataFile(QStringLiteral("Timer.txt"))).AlarmOn;
        } catch (const JobFailure&) {
            // An unreadable file is an alarm that is off, as when the dialog loads it.
        }
        settings->setAlarmOn(on);
    }
    state.day = now.date();

    if (!settings->settings().AlarmOn) {
        state.deferred = false;
        return;
    }
    const bool due = alarmClockText(now.time()) == alarm;
    if (QWidget* open = screens.ifOpen(QStringLiteral("PrintFaxList")); open && open->isVisible())
        return;
    // Its "Print." would choose a printer and print while the job still draws on one.
    if (jobInProgress()) {
        state.deferred = state.deferred || due;
        return;
    }
    if (!due && !state.deferred)
        return;
    state.deferred = false;
    screens.execDialog(QStringLiteral("PrintFaxList"));
    // The settings dialog may have been closed and loaded again meanwhile; the switch is
    // the run's one switch wherever it lives now.
    if (auto* form = screens.obtain<TimerForm>())
        form->setAlarmOn(false);
}
