/*
 * Presents a SharedCustomerSource as a CustomerRecordSource while running its calls on a
 * ServerWorker, so the source is built, used and deleted through that worker. Each method wraps
 * its forwarded call in a lambda passed to call. call hands the lambda to the worker and sets
 * m_silent when the worker reports a Silent end. Refresh, AddNew, storeNew, Delete, Update,
 * FindNext and the bulk reads and writes clear m_silent first. Cursor moves and state queries
 * leave it standing, so that unreachable and errorString can still report the silence afterwards.
 */
#include "screens/customers/worker_customer_source.h"

#include <optional>
#include <type_traits>

#include "core/customers/shared_customer_source.h"
#include "screens/common/server_worker.h"

// Answer is what the forwarded call returns. Void calls return nothing, and the others pass out
// the value placed in the optional inside the worker's run.
template <class Call> auto WorkerCustomerSource::call(Call&& what) const
{
    using Answer = std::invoke_result_t<Call, SharedCustomerSource&>;
    // The reference is taken before the run, and the lambdas capture it and what by reference.
    SharedCustomerSource& source = *m_source;
    // Kept until a call that goes to the server again: the screen asks other things before it
    // asks why.
    if constexpr (std::is_void_v<Answer>) {
        // Only a Silent end changes m_silent here; clearing it is left to the public methods.
        if (m_worker->run([&](const ScanProgress&) { what(source); }) == ServerWorker::End::Silent)
            m_silent = true;
    } else {
        std::optional<Answer> answer;
        if (m_worker->run([&](const ScanProgress&) { answer.emplace(what(source)); }) ==
            ServerWorker::End::Silent)
            m_silent = true;
        return std::move(*answer);
    }
}

// The SharedCustomerSource is constructed inside the worker's run, and settings is captured by
// reference for that run.
WorkerCustomerSource::WorkerCustomerSource(const SharedSettings& settings)
    : m_worker(std::make_unique<ServerWorker>())
{
    m_worker->run(
        [this, &settings](const ScanProgress&) { m_source = new SharedCustomerSource(settings); });
}

WorkerCustomerSource::~WorkerCustomerSource()
{
    // Its last customer is stored, and its connection closed, on the thread that made it.
    m_worker->run([this](const ScanProgress&) { delete m_source; });
}

void WorkerCustomerSource::waitWithoutEvents()
{
    m_worker->waitWithoutEvents();
}

bool WorkerCustomerSource::unreachable() const
{
    // When the last call went silent the answer is true at once, without another run on the
    // worker; otherwise the source itself is asked.
    return m_silent || call([](SharedCustomerSource& s) { return s.unreachable(); });
}

bool WorkerCustomerSource::Refresh(SearchList* names, SearchList* postCodes)
{
    m_silent = false;
    // The two pointers are copied into the lambda and handed to the source as they are.
    return call([=](SharedCustomerSource& s) { return s.Refresh(names, postCodes); });
}

bool WorkerCustomerSource::isOpen() const
{
    return call([](SharedCustomerSource& s) { return s.isOpen(); });
}

QString WorkerCustomerSource::errorString() const
{
    // A silence is explained here rather than by asking the source. SilentMs is in milliseconds
    // and integer division keeps whole seconds, so 15500 would read as 15.
    if (m_silent)
        return QStringLiteral("The shared database stopped answering: nothing came from it for %1 "
                              "seconds")
            .arg(ServerWorker::SilentMs / 1000);
    return call([](SharedCustomerSource& s) { return s.errorString(); });
}

void WorkerCustomerSource::MoveFirst()
{
    // Cursor moves leave m_silent as it was, like the queries further down.
    call([](SharedCustomerSource& s) { s.MoveFirst(); });
}

void WorkerCustomerSource::MoveLast()
{
    call([](SharedCustomerSource& s) { s.MoveLast(); });
}

void WorkerCustomerSource::MoveNext()
{
    call([](SharedCustomerSource& s) { s.MoveNext(); });
}

void WorkerCustomerSource::MovePrevious()
{
    call([](SharedCustomerSource& s) { s.MovePrevious(); });
}

bool WorkerCustomerSource::Eof() const
{
    return call([](SharedCustomerSource& s) { return s.Eof(); });
}

int WorkerCustomerSource::RecordCount() const
{
    return call([](SharedCustomerSource& s) { return s.RecordCount(); });
}

int WorkerCustomerSource::AbsolutePosition() const
{
    return call([](SharedCustomerSource& s) { return s.AbsolutePosition(); });
}

void WorkerCustomerSource::setAbsolutePosition(int position)
{
    call([=](SharedCustomerSource& s) { s.setAbsolutePosition(position); });
}

CustomerRecord WorkerCustomerSource::current() const
{
    return call([](SharedCustomerSource& s) { return s.current(); });
}

void WorkerCustomerSource::AddNew()
{
    // Adding a customer goes to the server again, so an earlier silence no longer counts.
    m_silent = false;
    call([](SharedCustomerSource& s) { s.AddNew(); });
}

bool WorkerCustomerSource::isAdding() const
{
    return call([](SharedCustomerSource& s) { return s.isAdding(); });
}

void WorkerCustomerSource::setNewField(CustomerRecord::Column column, const QString& value)
{
    call([=](SharedCustomerSource& s) { s.setNewField(column, value); });
}

bool WorkerCustomerSource::storeNew()
{
    m_silent = false;
    return call([](SharedCustomerSource& s) { return s.storeNew(); });
}

bool WorkerCustomerSource::Delete()
{
    m_silent = false;
    return call([](SharedCustomerSource& s) { return s.Delete(); });
}

CustomerRecordSource::UpdateResult WorkerCustomerSource::Update(const CustomerRecord& loaded,
                                                                const CustomerRecord& changed)
{
    m_silent = false;
    // loaded and changed are captured by reference for the run on the worker.
    return call([&](SharedCustomerSource& s) { return s.Update(loaded, changed); });
}

qint64 WorkerCustomerSource::Bookmark() const
{
    return call([](SharedCustomerSource& s) { return s.Bookmark(); });
}

void WorkerCustomerSource::setBookmark(qint64 bookmark)
{
    call([=](SharedCustomerSource& s) { s.setBookmark(bookmark); });
}

void WorkerCustomerSource::FindNext(CustomerRecord::Column column, const QString& value)
{
    m_silent = false;
    call([&](SharedCustomerSource& s) { s.FindNext(column, value); });
}

bool WorkerCustomerSource::NoMatch() const
{
    return call([](SharedCustomerSource& s) { return s.NoMatch(); });
}

bool WorkerCustomerSource::readSearchLists(SearchList& names, SearchList& postCodes) const
{
    m_silent = false;
    return call([&](SharedCustomerSource& s) { return s.readSearchLists(names, postCodes); });
}

QList<CustomerRecord> WorkerCustomerSource::readAll(bool* whole) const
{
    m_silent = false;
    // whole is a pointer copied into the lambda, so the source reports completeness through the
    // caller's own flag.
    return call([=](SharedCustomerSource& s) { return s.readAll(whole); });
}

bool WorkerCustomerSource::appendAll(const QList<CustomerRecord>& records)
{
    m_silent = false;
    // As in the import, all records go to the source in a single call.
    return call([&](SharedCustomerSource& s) { return s.appendAll(records); });
}
