#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "core/dispatch/dispatch_record.h"

// The shared history's outbox: consignments printed at this desk that the shared database has
// not taken yet, each with the identity it was given when it was printed. Record lines of
// history.txt's seventeen fields and the identity as an eighteenth; a line of seventeen, written
// by an older program, has none, and is sent without one.
//
// Beside it, in the same lines with the server's reason as a nineteenth field, the records the
// server refused for good (setAsidePath()), and the notices for the user (noticesPath()) that
// the main window says and takes away.
class HistoryOutbox
{
public:
    struct Entry {
        DispatchRecord record;
        QString ident; // empty: written by an older program
    };
    struct Refused {
        Entry entry;
        QString reason;
    };

    explicit HistoryOutbox(QString path);

    const QString& path() const { return m_path; }
    QString setAsidePath() const;
    QString noticesPath() const;

    // A new identity, unique to this record wherever it is printed.
    static QString newIdent();

    // The waiting entries, in the order they were printed; false with *error when the file
    // cannot be read (a missing file holds none). Lines of neither field count are given back
    // as refused, with the reason. A last line without its line end is an append torn by a
    // kill, whose job never finished: it is left out.
    bool read(std::vector<Entry>& entries, std::vector<Refused>& damaged, QString* error) const;
    qsizetype count() const;

    // Appends the entries in one write; a failure is a JobFailure and leaves the file as it was.
    void append(const std::vector<Entry>& entries) const;
    // Empties the outbox; false when it could not be.
    bool clear() const;
    // Appends refused records, each with its reason, beside the outbox; false with *error when
    // it could not.
    bool setAside(const std::vector<Refused>& refused, QString* error) const;

    // Adds a notice for the user; takeNotices() gives them back, once.
    void notify(const QString& text) const;
    static QStringList takeNotices(const QString& outboxPath);

    // A failure of the server is told once, until a send succeeds: true when this one is news.
    bool firstTellingOf(const QString& failure) const;
    void failuresOver() const;

private:
    QString besideFile(const char* name) const;

    QString m_path;
};
