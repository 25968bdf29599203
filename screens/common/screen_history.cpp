/*
 * Chooses the history source for the screens. When the shared settings do not turn sharing on, the
 * source is the desk's own history. Otherwise it is a wrapper that runs each shared-history call
 * through ServerWorker::runOnce. The wrapper turns a cancelled run into an empty or cancelled
 * result with no error, and a silent server into the silence message as its error. Appending also
 * warns the user, once, when a failure leaves consignments waiting in the outbox, and shows the
 * outbox's other notices.
 */
#include "screens/common/screen_history.h"

#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/sentence.h"
#include "core/history/desk_history.h"
#include "core/history/history_outbox.h"
#include "core/history/shared_history.h"
#include "core/shared/shared_settings.h"
#include "screens/common/screens.h"
#include "screens/common/server_worker.h"

namespace
{

QString silence()
{
    // SilentMs/1000 truncates, so 2500 ms would read as 2 seconds.
    return QStringLiteral("The shared database stopped answering: nothing came from it for %1 "
                          "seconds")
        .arg(ServerWorker::SilentMs / 1000);
}

// Each call waits for the shared history's own, run on a worker of its own: SharedHistory
// connects afresh for every call, so no connection outlives the thread that made it.
class WorkerHistory : public HistorySource
{
public:
    WorkerHistory(Screens& screens, SharedSettings settings, const QString& outbox)
        : m_messages(screens.messages()), m_outbox(outbox), m_shared(std::move(settings), outbox)
    {
    }

    historysearch::PickLists pickLists(const ScanProgress& progress) override
    {
        historysearch::PickLists lists;
        // Pick lists take no progress: the worker's progress argument is ignored. A cancelled or
        // silent run gives empty lists.
        const auto end = ServerWorker::runOnce(
            [&](const ScanProgress&) {
                lists = m_shared.pickLists();
                m_error = m_shared.error();
            },
            progress);
        if (end == ServerWorker::End::Cancelled)
            return {};
        if (end == ServerWorker::End::Silent) {
            m_error = silence();
            return {};
        }
        return lists;
    }

    historysearch::Matches search(const historysearch::Query& query,
                                  const ScanProgress& progress) override
    {
        historysearch::Matches matches;
        const auto end = ServerWorker::runOnce(
            [&](const ScanProgress& told) {
                matches = m_shared.search(query, told);
                m_error = m_shared.error();
            },
            progress);
        // A cancelled search keeps whatever matches were written but is marked cancelled. Its
        // error is cleared, so cancelling is not reported as a failure.
        if (end == ServerWorker::End::Cancelled) {
            matches.setCancelled(true);
            m_error.clear();
        } else if (end == ServerWorker::End::Silent) {
            m_error = silence();
        }
        return matches;
    }

    dispatchstatistics::Result statistics(QDate from, QDate to, const QLocale& locale,
                                          const dispatchstatistics::Progress& progress) override
    {
        dispatchstatistics::Result result;
        const auto end = ServerWorker::runOnce(
            [&](const ScanProgress& told) {
                result = m_shared.statistics(from, to, locale, told);
                m_error = m_shared.error();
            },
            progress);
        if (end == ServerWorker::End::Cancelled) {
            result.cancelled = true;
            result.error.clear();
            m_error.clear();
        } else if (end == ServerWorker::End::Silent) {
            // The silence message is set both in the result and in error(), so either reader sees
            // it.
            result.error = m_error = silence();
        }
        return result;
    }

    qint64 progressTotal() override { return 0; }
    QString error() const override { return m_error; }

    void append(const std::vector<DispatchRecord>& records) override
    {
        // Counted before the append, so the warning comes only on the call that takes the outbox
        // from empty to waiting.
        const bool waitedBefore = SharedHistory::waiting(m_outbox) > 0;
        QString failure;
        const auto end = ServerWorker::runOnce([&](const ScanProgress&) {
            m_shared.append(records);
            // failure keeps the shared history's own text before a silence can replace m_error, so
            // that the notice matching it can be skipped.
            m_error = failure = m_shared.error();
        });
        if (end == ServerWorker::End::Silent)
            m_error = silence();
        // Said when consignments begin to wait; the status strip counts them from then on.
        if (!m_error.isEmpty() && !waitedBefore && SharedHistory::waiting(m_outbox) > 0) {
            m_messages.show(QStringLiteral("%1 This job's consignments wait on this desk, and go "
                                           "to the shared database with a later job that "
                                           "reaches it.")
                                .arg(asSentence(m_error)),
                            QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
            // The shared history keeps the same failure as a notice for the main window; said
            // here already, it is not said twice.
            for (const QString& notice : HistoryOutbox::takeNotices(m_outbox)) {
                // Notices are taken out of the outbox, so each is shown once. Only those other
                // than the failure just reported appear, titled with the application's name.
                if (notice != failure)
                    m_messages.show(notice, applicationTitle(), MessageService::Icon::Exclamation);
            }
        }
    }

private:
    MessageService& m_messages;
    QString m_outbox;
    SharedHistory m_shared;
    QString m_error;
};

} // namespace

// Settings are loaded afresh on each call, so a change to sharing takes effect the next time a
// source is made.
std::unique_ptr<HistorySource> screenHistory(Screens& screens)
{
    const Seams& seams = screens.seams();
    SharedSettings settings = SharedSettings::load(seams.dataFolder);
    if (!settings.shared)
        return deskHistory(seams);
    const QString outbox = SharedHistory::outboxPath(seams.dataFolder);
    return std::make_unique<WorkerHistory>(screens, std::move(settings), outbox);
}
