/*
 * Chooses this desk's history source from its shared settings, and sends whatever waits in the
 * shared history's outbox.
 */
#include "core/history/desk_history.h"

#include "core/common/seams.h"
#include "core/history/file_history.h"
#include "core/history/shared_history.h"
#include "core/shared/shared_settings.h"

std::unique_ptr<HistorySource> deskHistory(const Seams& seams)
{
    SharedSettings settings = SharedSettings::load(seams.dataFolder);
    if (settings.shared)
        return std::make_unique<SharedHistory>(std::move(settings),
                                               SharedHistory::outboxPath(seams.dataFolder));
    return std::make_unique<FileHistory>(seams.dataFile(QStringLiteral("history.txt")),
                                         seams.locale);
}

bool sendWaitingHistory(const Seams& seams)
{
    const QString outbox = SharedHistory::outboxPath(seams.dataFolder);
    // An empty outbox returns true before any settings are loaded.
    if (SharedHistory::waiting(outbox) == 0)
        return true;
    SharedSettings settings = SharedSettings::load(seams.dataFolder);
    // Consignments are waiting but the desk no longer shares, so they stay in the outbox and false
    // is returned.
    if (!settings.shared)
        return false;
    return SharedHistory(std::move(settings), outbox).sendOutbox();
}
