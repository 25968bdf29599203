#pragma once

#include <QString>

#include "core/history/history_outbox.h"
#include "core/history/history_source.h"
#include "core/shared/shared_settings.h"

class SharedDatabase;

// The history in the shared database's `history` table, which every desk appends to.
//
// Use: SharedHistory h(SharedSettings::load(folder), outboxPath(folder)); then as any
// HistorySource. Each call connects afresh (within 3 s) and closes again.
//
// Printing never waits on the network for longer than that: a job whose consignments cannot be
// written to the server (not reachable, or not answering) puts them in the outbox, a record-line
// file in the data folder (HistoryOutbox). The next job, or start-up, that reaches the server
// sends the outbox first, in order, in the same transaction as its own consignments; the outbox
// is emptied only after the commit. Each consignment carries an identity made when it was
// printed, which the table holds once: sending it again after a commit the desk did not see
// adds nothing. A consignment the server refuses for good (a value it cannot hold, a rule of
// the table it breaks) is set aside with the server's reason, and the others go on; the user is
// told once, through the outbox's notices, as of a server that cannot be reached.
//
// Fields are kept as history.txt would hold them (a double quote as a single one, a letter
// Windows-1252 lacks as "?"), so the file's matching rules hold unchanged.
class SharedHistory : public HistorySource
{
public:
    // Each row carries the settings' desk name.
    SharedHistory(SharedSettings settings, QString outboxPath);
    ~SharedHistory() override;

    static QString outboxPath(const QString& dataFolder);
    // The consignments waiting in the outbox.
    static qsizetype waiting(const QString& outboxPath);

    historysearch::PickLists pickLists(const ScanProgress& progress = {}) override;
    historysearch::Matches search(const historysearch::Query& query,
                                  const ScanProgress& progress = {}) override;
    dispatchstatistics::Result statistics(QDate from, QDate to, const QLocale& locale,
                                          const dispatchstatistics::Progress& progress) override;
    qint64 progressTotal() override { return 0; }
    // Throws JobFailure only when the outbox cannot take what the server did not.
    void append(const std::vector<DispatchRecord>& records) override;

    // Sends what waits in the outbox; true when nothing waits any more.
    bool sendOutbox();

    // Why the last call could not use the server, in plain words; empty when it could.
    QString error() const override { return m_error; }

private:
    // Writes the outbox's records, then these, in one transaction; empties the outbox after the
    // commit. False (and nothing written) when the server did not take them.
    bool send(const std::vector<HistoryOutbox::Entry>& fresh);

    SharedSettings m_settings;
    HistoryOutbox m_outbox;
    QString m_error;
};
