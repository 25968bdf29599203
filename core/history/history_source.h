#pragma once

#include <vector>

#include <QDate>
#include <QLocale>

#include "core/dispatch/dispatch_record.h"
#include "core/history/dispatch_statistics.h"
#include "core/history/history_search.h"

// Where the dispatch history is kept: this desk's history.txt, or the database the desks
// share. The label job appends to it; the history screen, its reprints and exports, and the
// statistics read from it. Every source follows the file's rules: an empty field is shown and
// compared as "------", a search input equals a field as whole text, letter case counting.
class HistorySource
{
public:
    virtual ~HistorySource() = default;

    // The three pick lists; a history that cannot be read gives empty lists, and so does a
    // reading the progress stopped.
    virtual historysearch::PickLists pickLists(const ScanProgress& progress = {}) = 0;
    // The consignments any input matches, in the order they were written; none when the
    // history cannot be read. A progress that answers false stops the search, which then
    // holds what it found so far and is marked cancelled.
    virtual historysearch::Matches search(const historysearch::Query& query,
                                          const ScanProgress& progress = {}) = 0;
    // The statistics of the period; `error` says when the history could not be read to its
    // end.
    virtual dispatchstatistics::Result statistics(QDate from, QDate to, const QLocale& locale,
                                                  const dispatchstatistics::Progress& progress) = 0;
    // What the progress of search() and statistics() counts up to; 0 when that is not known
    // beforehand.
    virtual qint64 progressTotal() = 0;
    // Why the last read could not reach the history, in plain words; empty when it could. A
    // history file that is missing is an empty history, not a failure.
    virtual QString error() const = 0;
    // Keeps a job's consignments, in order: all of them, or none and a JobFailure.
    virtual void append(const std::vector<DispatchRecord>& records) = 0;
};
