#include "core/customers/access_import.h"

#include <array>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <mdbtools.h>

namespace access_import
{

namespace
{

// A memo field longer than this is cut; libmdb copies every bound value into a buffer of it.
constexpr size_t BindSize = 64 * 1024;

struct CloseMdb {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct FreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Writes the records into a new SQLite database at path (an empty file), in order; the
// number stored, or -1.
int writeRecords(const QString& path, const QList<CustomerRecord>& records)
{
    CustomerSource source; // Table1 made as the screen expects it
    source.setDatabaseName(path);
    // One transaction for every row: one each, as the screen stores them, takes minutes for a
    // few thousand customers. Nothing else uses the file before it is renamed into place.
    if (!source.Refresh() || !source.appendAll(records))
        return -1;
    return int(records.size());
}

// A new empty file beside the one at path, made as any new file of the user's is (read and
// write for the owner, as the user's file mode mask allows; a QTemporaryFile would be
// private to its maker). Removed again unless released.
class FreshFile
{
public:
    explicit FreshFile(const QString& path)
    {
        const QFileInfo info(path);
        for (int attempt = 0; attempt < 100 && m_name.isEmpty(); ++attempt) {
            const QString name = info.dir().filePath(
                QStringLiteral("%1-%2.new")
                    .arg(info.completeBaseName())
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            QFile file(name);
            // NewOnly: never a file that is there already.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                m_name = name;
            else if (!QFileInfo::exists(name))
                break; // the folder takes no new file
        }
    }
    ~FreshFile()
    {
        if (!m_name.isEmpty())
            QFile::remove(m_name);
    }
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;

    bool made() const { return !m_name.isEmpty(); }
    QString fileName() const { return m_name; }
    void release() { m_name.clear(); }

private:
    QString m_name;
};

} // namespace

bool isAccessFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4 + 15);
    return head.size() == 19 &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

std::optional<QList<CustomerRecord>> readTable1(const QString& accessPath, QString& error)
{
    std::unique_ptr<MdbHandle, CloseMdb> mdb(
        mdb_open(QFile::encodeName(accessPath).constData(), MDB_NOFLAGS));
    if (!mdb) {
        error = QStringLiteral("the file cannot be read as an Access database");
        return std::nullopt;
    }
    mdb_set_bind_size(mdb.get(), BindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        error = QStringLiteral("its list of tables cannot be read");
        return std::nullopt;
    }
    char tableName[] = "Table1";
    std::unique_ptr<MdbTableDef, FreeTable> table(
        mdb_read_table_by_name(mdb.get(), tableName, MDB_TABLE));
    if (!table || !mdb_read_columns(table.get())) {
        error = QStringLiteral("it has no readable Table1");
        return std::nullopt;
    }
    mdb_rewind_table(table.get());

    // One buffer per customer column found; the rest of the table is not bound.
    std::array<std::vector<char>, CustomerRecord::ColumnCount> buffers;
    std::array<int, CustomerRecord::ColumnCount> lengths = {};
    const auto& names = CustomerRecord::columnNames();
    for (guint i = 0; i < table->num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        const QString name = QString::fromUtf8(column->name);
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
            if (buffers[c].empty() && name.compare(names[c], Qt::CaseInsensitive) == 0) {
                buffers[c].assign(BindSize, '\0');
                if (mdb_bind_column(table.get(), int(i) + 1, buffers[c].data(), &lengths[c]) ==
                    -1) {
                    error = QStringLiteral("its column %1 cannot be read").arg(name);
                    return std::nullopt;
                }
            }
        }
    }

    QList<CustomerRecord> records;
    while (mdb_fetch_row(table.get())) {
        CustomerRecord record;
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
            if (!buffers[c].empty())
                record.values[c] = QString::fromUtf8(
                    buffers[c].data(), qsizetype(qstrnlen(buffers[c].data(), BindSize)));
        }
        records.append(std::move(record));
    }
    return records;
}

QString keptName(const QString& path)
{
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString stem = info.completeBaseName() + QStringLiteral("-access");
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString name = dir.filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    return name;
}

Result importCustomers(const QString& path)
{
    QString error;
    const auto records = readTable1(path, error);
    if (!records) {
        Result result;
        result.error = error;
        return result;
    }
    return replaceWith(path, *records);
}

Result replaceWith(const QString& path, const QList<CustomerRecord>& records)
{
    Result result;
    // The new database is made complete beside the old one and only then renamed into place,
    // so a failure on the way leaves db1.mdb as it was.
    // It takes none of the Access file's permissions: one copied from a read-only medium is
    // read-only, and the customer screen must write to the new db1.mdb.
    FreshFile fresh(path);
    if (!fresh.made()) {
        result.error = QStringLiteral("no new file can be made beside it");
        return result;
    }
    const int count = writeRecords(fresh.fileName(), records);
    if (count < 0) {
        result.error = QStringLiteral("the new database cannot be written");
        return result;
    }

    // A copy rather than a rename: db1.mdb stays in place until the new one replaces it, and
    // QFile::copy never writes over a file that appeared in the meantime.
    const QString kept = keptName(path);
    // QFile::copy may make its copy writable for the owner; the kept file is the original, with
    // the access it had. The mode is copied as it is: QFile's permissions mix in what the
    // current user may do.
    const bool copied = QFile::copy(path, kept);
    std::error_code unchanged;
    if (copied)
        std::filesystem::permissions(
            QFile::encodeName(kept).toStdString(),
            std::filesystem::status(QFile::encodeName(path).toStdString()).permissions(),
            unchanged);
    if (!copied || unchanged) {
        if (copied)
            QFile::remove(kept);
        result.error =
            QStringLiteral("the Access file cannot be kept as %1").arg(QFileInfo(kept).fileName());
        return result;
    }
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(fresh.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), failed);
    if (failed) {
        QFile::remove(kept);
        result.error = QStringLiteral("the new database cannot take its place");
        return result;
    }
    fresh.release(); // it is db1.mdb now
    result.imported = true;
    result.count = count;
    result.keptAs = kept;
    return result;
}

} // namespace access_import
