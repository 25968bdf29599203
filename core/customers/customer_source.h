#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/customers/customer_record.h"
#include "core/customers/customer_record_source.h"
#include "core/customers/search_list.h"

// The customer screen's record source: the rows of Table1 in db1.mdb (SQLite) in insertion
// order, one of them current. Named after the operations the screen relies on. Nothing here
// throws or ends the program: on a database that cannot be opened every operation does
// nothing and the source has no record. An operation that fails says why in errorString().
class CustomerSource : public CustomerRecordSource
{
public:
    CustomerSource();
    ~CustomerSource() override;
    CustomerSource(const CustomerSource&) = delete;
    CustomerSource& operator=(const CustomerSource&) = delete;

    // The database file. Refresh (re)opens it: a missing file is created with Table1; a file
    // that is not a usable database is left untouched and the source has no record.
    void setDatabaseName(const QString& path);
    // First record current; false when the database cannot be used, or when a record being
    // entered could not be stored first (it is then kept, and nothing else changes). Given
    // lists get the search lists (as readSearchLists) in the same pass over the table; they
    // are left empty when it fails.
    bool Refresh(SearchList* names = nullptr, SearchList* postCodes = nullptr) override;
    bool isOpen() const override;
    // Why the last operation that failed did, in plain words ("the file is read-only").
    QString errorString() const override;

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override; // past the last record: EOF() is true and there is no current record
    void MovePrevious() override; // before the first record: no current record (BOF)
    bool Eof() const override;    // EOF, renamed: the C library defines EOF as a macro
    int RecordCount() const override;
    int AbsolutePosition() const override; // 0-based; -1 when there is no current record
    void setAbsolutePosition(int position) override;

    // The current record's values (all empty when there is none).
    CustomerRecord current() const override;
    QString Fields(const QString& columnName) const;

    // Starts a new, empty record, also while the database cannot be opened. While it is being
    // entered, position and count still refer to the record that was current before;
    // setNewField keeps what the bound boxes show. The new record is written at the next
    // change of the current record (any move, a position jump, FindNext, setBookmark) or by
    // storeNew (called when the screen closes). A record that cannot be written is kept
    // being entered and the change does not happen.
    void AddNew() override;
    bool isAdding() const override;
    void setNewField(CustomerRecord::Column column, const QString& value) override;
    // Writes the record being entered, if any; it becomes the last record. A database that
    // could not be opened is tried again first. False, with the record kept, when it failed.
    bool storeNew() override;

    // Deletes the current record (no current record afterwards), or drops the record being
    // entered without writing anything.
    bool Delete() override;

    // Compares the loaded values as text, an absent value as empty text.
    UpdateResult Update(const CustomerRecord& loaded, const CustomerRecord& changed) override;

    // A token for the current record and the way back to it.
    qint64 Bookmark() const override;
    void setBookmark(qint64 bookmark) override;

    // From the record after the current one towards the end (no wrap), makes the first record
    // whose column equals value current. Equality ignores letter case for every letter of
    // Windows-1252; the value is bound, never pasted into SQL, and has no wildcards.
    void FindNext(CustomerRecord::Column column, const QString& value) override;
    bool NoMatch() const override;

    // Name and PostCode of every record, in one pass, for the search lists (empty values
    // left out), appended in record order. False when the table could not be read to its end.
    bool readSearchLists(SearchList& names, SearchList& postCodes) const override;
    using CustomerRecordSource::readSearchLists;

    // Every record, in record order, in one pass. *whole is false when the table could not
    // be read to its end (the records read until then are returned).
    QList<CustomerRecord> readAll(bool* whole = nullptr) const override;
    // Appends the records after the existing ones in one transaction: all of them or, on any
    // failure, none. The first record becomes current.
    bool appendAll(const QList<CustomerRecord>& records) override;

private:
    struct State;
    State* d;
};
