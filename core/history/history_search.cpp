#include "core/history/history_search.h"

#include <QFile>

#include "core/common/code_page.h"

namespace historysearch
{
namespace
{

using namespace recordfield;

QByteArrayView shown(QByteArrayView field)
{
    return field.isEmpty() ? QByteArrayView(EmptyField) : field;
}

} // namespace

PickLists readPickLists(QIODevice& device)
{
    PickValues::Builder deliverTo, postCode, consigNo;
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
    if (!HistoryScanner::open(file))
        return {};
    return readPickLists(file);
}

QString Matches::field(qsizetype match, int index) const
{
    const std::size_t at = std::size_t(match) * DispatchRecord::FieldCount + index;
    const qsizetype begin = index == 0 ? 0 : m_ends[at - 1];
    return codepage::fromWindows1252(
        QByteArrayView(m_bytes.constData() + m_starts[match] + begin, m_ends[at] - begin));
}

void Matches::append(const HistoryScanner::Fields& fields)
{
    const qsizetype start = m_bytes.size();
    m_starts.push_back(start);
    for (const QByteArrayView field : fields) {
        const QByteArrayView text = shown(field);
        m_bytes.append(text.data(), text.size());
        m_ends.push_back(quint32(m_bytes.size() - start));
    }
}

std::vector<Test> tests(const Query& query)
{
    std::vector<Test> out;
    const std::pair<int, const QString&> inputs[] = {{DeliverTo, query.deliverTo},
                                                     {PostCode, query.postCode},
                                                     {Items, query.items},
                                                     {ConsigNo, query.consigNo},
                                                     {Date, query.date}};
    for (const auto& [field, text] : inputs) {
        // An empty input matches nothing, and neither does a character no file can hold.
        const auto wanted = codepage::toWindows1252Exactly(text);
        if (!text.isEmpty() && wanted)
            out.push_back({field, *wanted});
    }
    return out;
}

Matches search(QIODevice& device, const Query& query)
{
    const std::vector<Test> tests = historysearch::tests(query);
    Matches matches;
    if (tests.empty())
        return matches;
    HistoryScanner scanner(device);
    while (scanner.next()) {
        const auto& fields = scanner.fields();
        for (const Test& test : tests) {
            if (shown(fields[test.field]) == test.wanted) {
                matches.append(fields);
                break;
            }
        }
    }
    matches.setDamaged(scanner.damaged());
    return matches;
}

Matches search(const QString& path, const Query& query)
{
    QFile file(path);
    if (!HistoryScanner::open(file))
        return {};
    return search(file, query);
}

} // namespace historysearch
