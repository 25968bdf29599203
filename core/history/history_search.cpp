/*
 * Reads history records through HistoryScanner, either gathering three fields of every record into
 * pick-list builders or testing each record against the query's inputs. A search over a file or
 * device keeps only each match's start and length. field() then calls load, which reads a block of
 * at least ReadBack bytes from the match's start through readBlock and splits the record again by
 * the reading rules. Matches with neither path nor device keep their fields' bytes in m_held
 * instead, with each field's end in m_lengths. The last block read and the last match split are
 * cached in mutable members until forgetRead clears them.
 */
#include "core/history/history_search.h"

#include <QFile>

#include "core/common/code_page.h"

namespace historysearch
{
namespace
{

using namespace recordfield;

// An empty field becomes EmptyField, so a test holding "------" finds empty fields, and both held
// matches and field() show them that way.
QByteArrayView shown(QByteArrayView field)
{
    return field.isEmpty() ? QByteArrayView(EmptyField) : field;
}

} // namespace

PickLists readPickLists(QIODevice& device)
{
    PickValues::Builder deliverTo, postCode, consigNo;
    // Only records the scanner takes whole add their fields; damaged ones only raise the count.
    // Fields go in as read, so an empty one adds an empty text, not EmptyField.
    HistoryScanner scanner(device);
    while (scanner.next()) {
        const auto& fields = scanner.fields();
        deliverTo.add(fields[DeliverTo]);
        postCode.add(fields[PostCode]);
        consigNo.add(fields[ConsigNo]);
    }
    return {std::move(deliverTo).sorted(), std::move(postCode).sorted(),
            std::move(consigNo).sorted(), scanner.damaged()};
}

PickLists readPickLists(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives default lists with a damaged count of 0.
    if (!HistoryScanner::open(file))
        return {};
    return readPickLists(file);
}

namespace
{

// Read from the file at a time when a match's fields are asked for: a screenful of matches,
// or a long run of them in a row, comes from one reading.
constexpr qsizetype ReadBack = 256 * 1024;

} // namespace

std::vector<Test> tests(const Query& query)
{
    std::vector<Test> out;
    const std::pair<int, const QString&> inputs[] = {{DeliverTo, query.deliverTo},
                                                     {PostCode, query.postCode},
                                                     {Items, query.items},
                                                     {ConsigNo, query.consigNo},
                                                     {Date, query.date}};
    // Tests follow the order of the inputs array. For example, a query with only postCode "2000"
    // gives the single Test {PostCode, bytes of "2000"}.
    for (const auto& [field, text] : inputs) {
        // An empty input matches nothing, and neither does a character no file can hold.
        const auto wanted = codepage::toWindows1252Exactly(text);
        if (!text.isEmpty() && wanted)
            out.push_back({field, *wanted});
    }
    return out;
}

namespace
{

Matches searchInto(Matches matches, QIODevice& device, const Query& query,
                   const ScanProgress& progress)
{
    const std::vector<Test> tests = historysearch::tests(query);
    // With no tests the file is not read at all: no matches and a damaged count of 0.
    if (tests.empty())
        return matches;
    HistoryScanner scanner(device);
    // n starts at 1, so the progress is first asked at record 16384. A record at which it answers
    // false is not tested.
    for (qint64 n = 1; scanner.next(); ++n) {
        if (progressDue(progress, n) && !progress(scanner.bytesRead())) {
            matches.setCancelled(true);
            break;
        }
        const auto& fields = scanner.fields();
        // One equal input is enough. The break keeps a record that matches two inputs from being
        // appended twice.
        for (const Test& test : tests) {
            if (shown(fields[test.field]) == test.wanted) {
                matches.append(scanner);
                break;
            }
        }
    }
    matches.setDamaged(scanner.damaged());
    return matches;
}

} // namespace

void Matches::append(const HistoryScanner::Fields& fields)
{
    // The fields are stored back to back, with EmptyField in place of empty ones, and each field's
    // end is counted from the match's start. For example, first fields "AB", "" and "C" give ends
    // 2, 8 and 9.
    const qsizetype start = m_held.size();
    m_starts.push_back(start);
    for (const QByteArrayView field : fields) {
        const QByteArrayView text = shown(field);
        m_held.append(text.data(), text.size());
        m_lengths.push_back(quint32(m_held.size() - start));
    }
}

void Matches::append(const HistoryScanner& scanner)
{
    m_starts.push_back(scanner.recordStart());
    m_lengths.push_back(quint32(scanner.recordLength()));
}

bool Matches::readBlock(qint64 start, qsizetype length) const
{
    // m_fields point into m_block, which is resized below, so no match may stay marked as split
    // from it.
    m_loaded = -1;
    // The block is never shorter than the record, so a record longer than ReadBack is still read
    // whole.
    m_block.resize(std::max(ReadBack, length));
    QFile file(m_path);
    QIODevice* device = m_device;
    if (!device) {
        if (!HistoryScanner::open(file))
            return false;
        device = &file;
    }
    if (!device->seek(start))
        return false;
    const qint64 read = device->read(m_block.data(), m_block.size());
    // A failed read (-1) leaves an empty block. The result is true only when the whole record came
    // in.
    m_block.resize(std::max<qint64>(read, 0));
    m_blockStart = start;
    return read >= length;
}

bool Matches::load(qsizetype match) const
{
    if (match < 0 || match >= size())
        return false;
    if (holdsFields())
        return true;
    // The verdict of the last split is reused, so asking for many fields of one match splits it
    // once.
    if (match == m_loaded)
        return m_loadedWhole;
    const qint64 start = m_starts[match];
    const qsizetype length = m_lengths[match];
    // For example, a block read from byte 1000 holding 262144 bytes already holds a record at 5000
    // that is 300 bytes long.
    const bool held = start >= m_blockStart && start + length <= m_blockStart + m_block.size();
    if (!held && !readBlock(start, length))
        return false;
    // Split again by the reading rules, the record's own bytes alone: it must come out whole
    // and as long as it was, or the file has changed since.
    const char* begin = m_block.constData() + (start - m_blockStart);
    const char* end = begin + length;
    const auto found = recordline::findRecord(
        begin, end, true, DispatchRecord::FieldCount, length,
        [this](int i, const char* b, const char* e) { m_fields[i] = QByteArrayView(b, e); },
        recordline::RecordEnd::AtLineEnd);
    m_loaded = match;
    // A record that splits differently, or ends before its stored length, means the file no longer
    // holds it as found.
    m_loadedWhole = found.outcome == recordline::RecordBounds::Whole && found.next == end;
    return m_loadedWhole;
}

QString Matches::field(qsizetype match, int index) const
{
    if (holdsFields()) {
        if (match < 0 || match >= size() || index < 0 || index >= DispatchRecord::FieldCount)
            return {};
        // at indexes m_lengths by match and field. With the ends 2, 8 and 9, field 1 runs from
        // byte 2 to byte 8 of the match: "------".
        const std::size_t at = std::size_t(match) * DispatchRecord::FieldCount + index;
        const qsizetype begin = index == 0 ? 0 : m_lengths[at - 1];
        return codepage::fromWindows1252(
            QByteArrayView(m_held.constData() + m_starts[match] + begin, m_lengths[at] - begin));
    }
    if (index < 0 || index >= DispatchRecord::FieldCount || !load(match))
        return {};
    return codepage::fromWindows1252(shown(m_fields[index]));
}

Matches search(QIODevice& device, const Query& query, const ScanProgress& progress)
{
    // The matches keep the device's address, so it must outlive them and stay open.
    return searchInto(Matches(&device), device, query, progress);
}

Matches search(const QString& path, const Query& query, const ScanProgress& progress)
{
    // The file closes on return; the matches reopen it by path for each block.
    QFile file(path);
    if (!HistoryScanner::open(file))
        return {};
    return searchInto(Matches(path), file, query, progress);
}

} // namespace historysearch
