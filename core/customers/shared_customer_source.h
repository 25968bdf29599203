#pragma once

#include <memory>
#include <vector>

#include "core/customers/customer_record_source.h"
#include "core/shared/shared_settings.h"

class SharedDatabase;

// The customer records in the shared PostgreSQL database's customers table, with the rules of
// CustomerSource: records in the order they were added (the identity column), one current,
// the same moves, jumps, search, add and delete. Refresh reads the list of records afresh, so
// another desk's additions appear then; a record another desk deleted meanwhile shows empty.
// Every value is bound; nothing typed reaches the SQL.
class SharedCustomerSource : public CustomerRecordSource
{
public:
    explicit SharedCustomerSource(const SharedSettings& settings);
    ~SharedCustomerSource() override;

    // Whether the last failure was the server not being reached (or refusing the login, or a
    // schema it does not know), as against a statement that failed.
    bool unreachable() const;

    bool Refresh(SearchList* names = nullptr, SearchList* postCodes = nullptr) override;
    bool isOpen() const override;
    QString errorString() const override { return m_error; }

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    bool Eof() const override;
    int RecordCount() const override { return int(m_ids.size()); }
    int AbsolutePosition() const override;
    void setAbsolutePosition(int position) override;

    CustomerRecord current() const override;

    void AddNew() override;
    bool isAdding() const override { return m_adding; }
    void setNewField(CustomerRecord::Column column, const QString& value) override;
    bool storeNew() override;
    bool Delete() override;
    UpdateResult Update(const CustomerRecord& loaded, const CustomerRecord& changed) override;

    qint64 Bookmark() const override;
    void setBookmark(qint64 bookmark) override;

    void FindNext(CustomerRecord::Column column, const QString& value) override;
    bool NoMatch() const override { return m_noMatch; }

    bool readSearchLists(SearchList& names, SearchList& postCodes) const override;
    using CustomerRecordSource::readSearchLists;
    QList<CustomerRecord> readAll(bool* whole = nullptr) const override;
    bool appendAll(const QList<CustomerRecord>& records) override;
    // Appends, in one transaction, those records not yet in the table with all eight fields
    // equal (nor earlier in records); *added is how many went in. All or nothing.
    bool appendMissing(const QList<CustomerRecord>& records, int* added);

private:
    bool connect();
    bool loadIds();
    bool fail(const QString& doing);
    bool hasCurrent() const;
    std::optional<qsizetype> indexOf(qint64 id) const;
    bool insert(const QList<CustomerRecord>& records, QList<qint64>* ids);

    std::unique_ptr<SharedDatabase> m_db;
    std::vector<qint64> m_ids; // every record's id, in record order
    // As in CustomerSource: -1 before the first, size() past the last; after Delete the index
    // the deleted record had, now its follower's.
    qsizetype m_cursor = -1;
    bool m_onDeleted = false;
    bool m_noMatch = false;
    bool m_adding = false;
    CustomerRecord m_pending;
    QString m_error;
    mutable std::optional<std::pair<qint64, CustomerRecord>> m_shown;
};
