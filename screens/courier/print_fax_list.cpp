/*
 * Builds the modal dialog the collection alarm raises to offer printing the dispatch list, and the
 * alarm desk that connects that alarm to the screens registry. Print hands the choice on to the
 * "selectprinter" dialog through Screens, and Cancel rejects. ScreensAlarmDesk keeps no pointer to
 * the settings dialog and asks Screens for the TimerForm on every call. So each answer falls back
 * to empty text or "off" when no settings dialog can be obtained. ring opens PrintFaxList by name,
 * and alarmShowing reports it only while it is open and visible.
 */
#include "screens/courier/print_fax_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/printing/job_progress.h"
#include "screens/settings/timer_form.h"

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
    // Default, so Enter answers the question with Print.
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

// Centres only on shows the program asked for; a spontaneous show from the window system, such as
// a restore, keeps where the dialog already stands.
void PrintFaxList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        centreOnScreen(this);
}

const Seams& ScreensAlarmDesk::seams() const
{
    return m_screens.seams();
}

bool ScreensAlarmDesk::hasSettings()
{
    return m_screens.obtain<TimerForm>() != nullptr;
}

QString ScreensAlarmDesk::alarmText()
{
    auto* settings = m_screens.obtain<TimerForm>();
    return settings ? settings->alarmText() : QString();
}

// No settings dialog counts as the alarm being off.
bool ScreensAlarmDesk::alarmOn()
{
    auto* settings = m_screens.obtain<TimerForm>();
    return settings && settings->settings().AlarmOn;
}

void ScreensAlarmDesk::setAlarmOn(bool on)
{
    // The switch is the run's one switch wherever the settings dialog lives now.
    if (auto* settings = m_screens.obtain<TimerForm>())
        settings->setAlarmOn(on);
}

bool ScreensAlarmDesk::alarmShowing()
{
    // ifOpen and not obtain, so asking never loads the dialog; a loaded but hidden dialog counts
    // as not showing.
    QWidget* open = m_screens.ifOpen(QStringLiteral("PrintFaxList"));
    return open && open->isVisible();
}

bool ScreensAlarmDesk::jobRunning()
{
    return jobInProgress();
}

void ScreensAlarmDesk::ring()
{
    // The dialog is opened by name, so Screens decides whether a new one is made or an open one is
    // reused.
    m_screens.execDialog(QStringLiteral("PrintFaxList"));
}
