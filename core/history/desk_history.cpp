#include "core/history/desk_history.h"

#include "core/common/seams.h"
#include "core/history/file_history.h"

std::unique_ptr<HistorySource> deskHistory(const Seams& seams)
{
    return std::make_unique<FileHistory>(seams.dataFile(QStringLiteral("history.txt")));
}
