/*
 * Builds and runs the modal dialog that edits the alarm time, the alarm's on/off tick and the
 * distributor and sender details kept in Timer.txt. The constructor lays out an hour list, a
 * minute list, a check box and eight text boxes. It then reads the file with LoadTimerSettings and
 * selects the saved time with FillTimerForm, and both of those write into the widgets. m_settings
 * is the dialog's copy of the file: shownSettings lays the widgets' values over it,
 * SaveTimerSettings stores that copy and rewrites the file, and saveClicked closes the dialog only
 * when the write succeeds.
 */
#include "screens/settings/timer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "screens/common/combo_name.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "core/common/twips.h"

namespace
{

// Captions are named Label3(index), so the index alone tells them apart. bold marks a section
// heading such as the one over the distributor's details.
QLabel* label(QWidget* parent, int index, const QString& text, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Label3(%1)").arg(index));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Fills a list with the numbers 0 to count-1 as two digits: count 24 gives "00" to "23", and count
// 60 gives "00" to "59". No entry is current afterwards, so a time never saved shows blank rather
// than 00.
QComboBox* twoDigitList(QWidget* parent, const char* name, int count)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i)
        combo->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    combo->setCurrentIndex(-1);
    return combo;
}

// The width is given in twips and fixed in pixels, so the box keeps that size whatever room the
// layout offers.
QLineEdit* textBox(QWidget* parent, const char* name, int widthTwips)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedWidth(twips::toPixels(widthTwips));
    return box;
}

void select(QComboBox* combo, const QString& value)
{
    // A value that is no entry (empty, as saved with nothing chosen) selects nothing.
    combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

TimerForm::TimerForm(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Set Timer."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Modal: the rest of the program takes no input until Save or Cancel closes the dialog.
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    QLabel* use = label(this, 0, QStringLiteral("Use this facility to:"));
    QFont useFont = use->font();
    useFont.setPointSizeF(9.75);
    use->setFont(useFont);
    layout->addWidget(use);
    layout->addWidget(
        label(this, 1, QStringLiteral("Fax your Consignment list to your courier. ")));
    layout->addWidget(label(this, 7, QStringLiteral("or ")));
    layout->addWidget(label(
        this, 2, QStringLiteral("Remind you to arrange a collection with your distributor.")));

    auto* hours = new QLabel(QStringLiteral("Hours       Minutes"), this);
    hours->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(hours);
    auto* alarmRow = new QHBoxLayout;
    // 24 entries for hours and 60 for minutes. The tick box beside them, not the lists, decides
    // whether the alarm is on.
    m_combo1 = twoDigitList(this, "Combo1", 24);
    m_combo2 = twoDigitList(this, "Combo2", 60);
    // One caption stands over both lists: each is told apart by its own half of it.
    nameComboBox(m_combo1, QStringLiteral("Hours"));
    nameComboBox(m_combo2, QStringLiteral("Minutes"));
    auto* colon = new QLabel(QStringLiteral(":"), this);
    colon->setObjectName(QStringLiteral("Label1"));
    QFont colonFont = colon->font();
    colonFont.setBold(true);
    colon->setFont(colonFont);
    m_check1 = new QCheckBox(QStringLiteral("Tick Box to set Timer."), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    alarmRow->addWidget(m_combo1);
    alarmRow->addWidget(colon);
    alarmRow->addWidget(m_combo2);
    // 300 twips of space between the time and the tick box; the stretch after the box keeps the
    // whole row packed to the left.
    alarmRow->addSpacing(twips::toPixels(300));
    alarmRow->addWidget(m_check1);
    alarmRow->addStretch(1);
    layout->addLayout(alarmRow);

    auto* details = new QGridLayout;
    int row = 0;
    // heading spans both grid columns and field fills one row with a caption and its box. Both
    // advance the shared row counter, so the calls below lay out top to bottom in the order they
    // are written.
    auto heading = [&](int index, const char* text) {
        details->addWidget(label(this, index, QString::fromLatin1(text), true), row++, 0, 1, 2);
    };
    auto field = [&](int index, const char* text, QLineEdit* box) {
        QLabel* caption = label(this, index, QString::fromLatin1(text));
        // The buddy links the caption to the box it describes.
        caption->setBuddy(box);
        details->addWidget(caption, row, 0);
        details->addWidget(box, row++, 1, Qt::AlignLeft);
    };
    constexpr int Long = 3600;
    constexpr int Short = 1200;
    // The boxes are created in the order their rows appear, which is also Qt's default Tab order
    // among them: name, fax and account, then the opening, closing and collection times, then
    // contact name and number.
    m_text3 = textBox(this, "Text3", Long);
    m_text4 = textBox(this, "Text4", Long);
    m_text5 = textBox(this, "Text5", Long);
    m_text1 = textBox(this, "Text1", Short);
    m_text2 = textBox(this, "Text2", Short);
    m_text6 = textBox(this, "Text6", Short);
    m_text7 = textBox(this, "Text7", Long);
    m_text8 = textBox(this, "Text8", Long);
    heading(3, "Distributors Details.");
    field(4, "Distributors Name:", m_text3);
    field(5, "Distributors Fax No.", m_text4);
    heading(13, "Your Details.");
    field(6, "Your Account No.", m_text5);
    field(8, "Your Opening Time", m_text1);
    field(9, "Your Closing Time", m_text2);
    field(10, "Collection Time", m_text6);
    field(11, "Contact Name", m_text7);
    field(12, "Contact Number", m_text8);
    layout->addLayout(details);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save."), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel."), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // Enter in a text box presses Save.
    save->setDefault(true);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(save, &QPushButton::clicked, this, &TimerForm::saveClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The settings are read only once every widget exists, since both calls write into the
    // widgets. LoadTimerSettings must come first because FillTimerForm selects from the m_settings
    // that it fills.
    adjustSize();
    LoadTimerSettings();
    FillTimerForm();
}

void TimerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The registry gives the dialog its owner only after construction: centre on its screen now.
    if (!event->spontaneous())
        centreOnScreen(this);
}

QString TimerForm::alarmText() const
{
    return m_combo1->currentText() + QLatin1Char(':') + m_combo2->currentText();
}

TimerSettings TimerForm::shownSettings() const
{
    // Starting from the stored copy keeps the fields the dialog does not show, such as AlarmOn, as
    // they were read. Only the hour, the minute and the eight texts are replaced.
    TimerSettings s = m_settings;
    s.AlarmHour = m_combo1->currentText();
    s.AlarmMinute = m_combo2->currentText();
    s.DistributorName = m_text3->text();
    s.DistributorFax = m_text4->text();
    s.AccountNo = m_text5->text();
    s.OpeningTime = m_text1->text();
    s.ClosingTime = m_text2->text();
    s.CollectionTime = m_text6->text();
    s.ContactName = m_text7->text();
    s.ContactNumber = m_text8->text();
    return s;
}

void TimerForm::LoadTimerSettings()
{
    try {
        m_settings = timerfile::read(m_screens.seams().dataFile(QStringLiteral("Timer.txt")));
    } catch (const JobFailure&) {
        // Nothing writes the file before the first save: a fresh install reads as no
        // settings and no alarm, and the clock goes on.
        m_settings = TimerSettings{};
    }
    // The alarm time is not selected here; FillTimerForm does that from the same m_settings.
    m_text3->setText(m_settings.DistributorName);
    m_text4->setText(m_settings.DistributorFax);
    m_text5->setText(m_settings.AccountNo);
    if (m_settings.AlarmOn)
        m_check1->setChecked(true);
    m_text1->setText(m_settings.OpeningTime);
    m_text2->setText(m_settings.ClosingTime);
    m_text6->setText(m_settings.CollectionTime);
    m_text7->setText(m_settings.ContactName);
    m_text8->setText(m_settings.ContactNumber);
}

void TimerForm::FillTimerForm()
{
    // Matching is exact, so an hour saved as "7" instead of "07" matches no entry and leaves the
    // list blank.
    select(m_combo1, m_settings.AlarmHour);
    select(m_combo2, m_settings.AlarmMinute);
    m_text3->setText(m_settings.DistributorName);
    m_text4->setText(m_settings.DistributorFax);
    m_text5->setText(m_settings.AccountNo);
    if (m_settings.AlarmOn)
        m_check1->setChecked(true);
}

void TimerForm::SaveTimerSettings()
{
    // m_settings takes the dialog's values before the write, so it holds them even when
    // timerfile::write throws and the dialog stays open.
    m_settings = shownSettings();
    // The tick box sets the alarm switch both ways here, whereas loading only ever ticks the box.
    m_settings.AlarmOn = m_check1->isChecked();
    timerfile::write(m_screens.seams().dataFile(QStringLiteral("Timer.txt")), m_settings);
}

void TimerForm::saveClicked()
{
    try {
        SaveTimerSettings();
    } catch (const JobFailure& failure) {
        // The old file is whole; the dialog stays so nothing typed is lost.
        m_screens.messages().show(QStringLiteral("The timer settings could not be saved.\n") +
                                      failure.message(),
                                  applicationTitle(), MessageService::Icon::Exclamation);
        return;
    }
    // The dialog is accepted only after a successful write. Cancel rejects it and leaves
    // m_settings as last loaded or saved.
    accept();
}
