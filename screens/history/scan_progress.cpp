/*
 * Implements ScanDialog, the callable a history reading calls with the amount done: it stays
 * silent for the first second, then opens an application-modal progress dialog, and its return
 * value tells the reading whether to go on.
 */
#include "screens/history/scan_progress.h"

#include <algorithm>

#include <QMdiArea>
#include <QProgressDialog>

#include "core/common/clock.h"
#include "screens/common/screens.h"

namespace
{

constexpr qint64 QuietMs = 1000;
constexpr int Steps = 1000;

QDateTime now(const Screens& screens)
{
    const Clock* clock = screens.seams().clock;
    return clock ? clock->now() : QDateTime::currentDateTime();
}

} // namespace

ScanDialog::ScanDialog(Screens& screens, QWidget* screen, const QString& text, const QString& name,
                       qint64 total)
    : m_screens(screens), m_screen(screen), m_text(text), m_name(name), m_total(total),
      m_start(now(screens))
{
}

ScanDialog::~ScanDialog()
{
    delete m_dialog.data();
}

bool ScanDialog::operator()(qint64 done)
{
    if (!m_screen)
        return false;
    if (!m_dialog) {
        if (m_start.msecsTo(now(m_screens)) < QuietMs)
            return true;
        // Owned by the main window, which outlives the screen that reads.
        QWidget* owner = m_screens.mdiArea() ? m_screens.mdiArea()->window() : m_screen->window();
        m_dialog = new QProgressDialog(m_text, QStringLiteral("Cancel"), 0, Steps, owner);
        m_dialog->setObjectName(m_name);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    // Scaled to Steps and capped at the total. For example, 2,500,000 done of 5,000,000 shows 500
    // of 1000.
    m_dialog->setValue(m_total > 0 ? int(std::min(done, m_total) * Steps / m_total) : 0);
    // Checked again because setValue on a modal dialog processes events, and the screen may be
    // closed or Cancel pressed during them.
    return m_screen && m_dialog && !m_dialog->wasCanceled();
}
