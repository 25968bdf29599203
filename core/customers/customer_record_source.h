#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/customers/customer_record.h"
#include "core/customers/search_list.h"

// What the customer screen asks of its records, whatever keeps them: db1.mdb on this desk
// (CustomerSource) or the shared database (SharedCustomerSource). Both keep the records in the
// order they were added, one of them current, with the same moves, jumps, search, add and
// delete; customer_source.h tells each operation's rules.
class CustomerRecordSource
{
public:
    virtual ~CustomerRecordSource() = default;

    virtual bool Refresh(SearchList* names = nullptr, SearchList* postCodes = nullptr) = 0;
    virtual bool isOpen() const = 0;
    virtual QString errorString() const = 0;

    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    virtual int AbsolutePosition() const = 0;
    virtual void setAbsolutePosition(int position) = 0;

    virtual CustomerRecord current() const = 0;

    virtual void AddNew() = 0;
    virtual bool isAdding() const = 0;
    virtual void setNewField(CustomerRecord::Column column, const QString& value) = 0;
    virtual bool storeNew() = 0;
    virtual bool Delete() = 0;

    enum class UpdateResult { Stored, Failed, ChangedMeanwhile, DeletedMeanwhile };
    // Writes changed over the current record, in one statement, only while its row still holds
    // loaded (what was shown when the change began): a row someone else changed or deleted
    // meanwhile is left as they left it. Failed says why in errorString(). The position stays.
    virtual UpdateResult Update(const CustomerRecord& loaded, const CustomerRecord& changed) = 0;

    virtual qint64 Bookmark() const = 0;
    virtual void setBookmark(qint64 bookmark) = 0;

    virtual void FindNext(CustomerRecord::Column column, const QString& value) = 0;
    virtual bool NoMatch() const = 0;

    virtual bool readSearchLists(SearchList& names, SearchList& postCodes) const = 0;
    bool readSearchLists(QStringList& names, QStringList& postCodes) const
    {
        SearchList nameList, postCodeList;
        const bool whole = readSearchLists(nameList, postCodeList);
        names << nameList.toStringList();
        postCodes << postCodeList.toStringList();
        return whole;
    }
    virtual QList<CustomerRecord> readAll(bool* whole = nullptr) const = 0;
    virtual bool appendAll(const QList<CustomerRecord>& records) = 0;
};
