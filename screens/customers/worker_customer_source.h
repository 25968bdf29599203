#pragma once

#include <memory>

#include "core/customers/customer_record_source.h"
#include "core/shared/shared_settings.h"

class ServerWorker;
class SharedCustomerSource;

// The shared customer list as the customer screen uses it: a SharedCustomerSource that lives on
// a worker thread (ServerWorker), its connection made, used and closed there, each call waited
// for while the window repaints. A server that stops answering fails the call within a few
// seconds, said as such.
class WorkerCustomerSource : public CustomerRecordSource
{
public:
    explicit WorkerCustomerSource(const SharedSettings& settings);
    ~WorkerCustomerSource() override;

    // As SharedCustomerSource's; a server that stopped answering counts as not reached.
    bool unreachable() const;
    // For the screen's destructor: what is still stored then is waited for without the event
    // loop.
    void waitWithoutEvents();

    bool Refresh(SearchList* names = nullptr, SearchList* postCodes = nullptr) override;
    bool isOpen() const override;
    QString errorString() const override;

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    bool Eof() const override;
    int RecordCount() const override;
    int AbsolutePosition() const override;
    void setAbsolutePosition(int position) override;

    CustomerRecord current() const override;

    void AddNew() override;
    bool isAdding() const override;
    void setNewField(CustomerRecord::Column column, const QString& value) override;
    bool storeNew() override;
    bool Delete() override;
    UpdateResult Update(const CustomerRecord& loaded, const CustomerRecord& changed) override;

    qint64 Bookmark() const override;
    void setBookmark(qint64 bookmark) override;

    void FindNext(CustomerRecord::Column column, const QString& value) override;
    bool NoMatch() const override;

    bool readSearchLists(SearchList& names, SearchList& postCodes) const override;
    using CustomerRecordSource::readSearchLists;
    QList<CustomerRecord> readAll(bool* whole = nullptr) const override;
    bool appendAll(const QList<CustomerRecord>& records) override;

private:
    // Runs what the source is asked on the worker and gives its answer.
    template <class Call> auto call(Call&& what) const;

    std::unique_ptr<ServerWorker> m_worker;
    SharedCustomerSource* m_source = nullptr; // made and deleted on the worker
    mutable bool m_silent = false;            // the last call found the server silent
};
