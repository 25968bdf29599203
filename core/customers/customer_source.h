#pragma once

#include <array>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/customers/search_list.h"

// One row of Table1 as the customer screen shows it. Country holds the contact person for
// the "Att:" line and Notes the telephone number.
struct CustomerRecord {
    // Fixed type: any int is a value of it, so the range checks on a column are not void.
    enum Column : int { Name, Address1, Address2, Town, County, PostCode, Country, Notes };
    static constexpr int ColumnCount = 8;
    // The column names of Table1, in the order above.
    static const std::array<QString, ColumnCount>& columnNames();

    std::array<QString, ColumnCount> values; // an absent value is empty text
    const QString& operator[](Column c) const { return values[c]; }
    QString& operator[](Column c) { return values[c]; }
};

// The customer screen's record source: the rows of Table1 in db1.mdb (SQLite) in insertion
// order, one of them current. Named after the operations the screen relies on. Nothing here
// throws or ends the program: on a database that cannot be opened every operation does
// nothing and the source has no record. An operation that fails says why in errorString().
class CustomerSource
{
public:
    CustomerSource();
    ~CustomerSource();
    CustomerSource(const CustomerSource&) = delete;
    CustomerSource& operator=(const CustomerSource&) = delete;

    // The database file. Refresh (re)opens it: a missing file is created with Table1; a file
    // that is not a usable database is left untouched and the source has no record.
    void setDatabaseName(const QString& path);
    QString databaseName() const;
    // First record current; false when the database cannot be used, or when a record being
    // entered could not be stored first (it is then kept, and nothing else changes). Given
    // lists get the search lists (as readSearchLists) in the same pass over the table; they
    // are left empty when it fails.
    bool Refresh(SearchList* names = nullptr, SearchList* postCodes = nullptr);
    bool isOpen() const;
    // Why the last operation that failed did, in plain words ("the file is read-only").
    QString errorString() const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();     // past the last record: EOF() is true and there is no current record
    void MovePrevious(); // before the first record: no current record (BOF)
    bool Eof() const;    // EOF, renamed: the C library defines EOF as a macro
    int RecordCount() const;
    int AbsolutePosition() const; // 0-based; -1 when there is no current record
    void setAbsolutePosition(int position);

    // The current record's values (all empty when there is none).
    CustomerRecord current() const;
    QString Fields(const QString& columnName) const;

    // Starts a new, empty record, also while the database cannot be opened. While it is being
    // entered, position and count still refer to the record that was current before;
    // setNewField keeps what the bound boxes show. The new record is written at the next
    // change of the current record (any move, a position jump, FindNext, setBookmark) or by
    // storeNew (called when the screen closes). A record that cannot be written is kept
    // being entered and the change does not happen.
    void AddNew();
    bool isAdding() const;
    void setNewField(CustomerRecord::Column column, const QString& value);
    // Writes the record being entered, if any; it becomes the last record. A database that
    // could not be opened is tried again first. False, with the record kept, when it failed.
    bool storeNew();

    // Deletes the current record (no current record afterwards), or drops the record being
    // entered without writing anything.
    bool Delete();

    // A token for the current record and the way back to it.
    qint64 Bookmark() const;
    void setBookmark(qint64 bookmark);

    // From the record after the current one towards the end (no wrap), makes the first record
    // whose column equals value current. Equality ignores letter case for every letter of
    // Windows-1252; the value is bound, never pasted into SQL, and has no wildcards.
    void FindNext(CustomerRecord::Column column, const QString& value);
    bool NoMatch() const;

    // Name and PostCode of every record, in one pass, for the search lists (empty values
    // left out), appended in record order. False when the table could not be read to its end.
    bool readSearchLists(SearchList& names, SearchList& postCodes) const;
    bool readSearchLists(QStringList& names, QStringList& postCodes) const;

    // Every record, in record order, in one pass. *whole is false when the table could not
    // be read to its end (the records read until then are returned).
    QList<CustomerRecord> readAll(bool* whole = nullptr) const;
    // Appends the records after the existing ones in one transaction: all of them or, on any
    // failure, none. The first record becomes current.
    bool appendAll(const QList<CustomerRecord>& records);

private:
    struct State;
    State* d;
};
