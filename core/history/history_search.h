#pragma once

#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "core/history/history_scanner.h"
#include "core/history/pick_values.h"

// What the history screen reads from history.txt: its three pick lists when it opens, and
// the consignments a search finds. Each is one pass over the file.
namespace historysearch
{

// Shown, and compared, in place of an empty field.
inline constexpr char EmptyField[] = "------";

// The three pick lists, each from one field of every record in the file.
struct PickLists {
    PickValues deliverTo;
    PickValues postCode;
    PickValues consigNo;
    qsizetype damaged = 0; // records skipped as damaged
};

PickLists readPickLists(QIODevice& device);
// A file that is missing or cannot be read gives empty lists.
PickLists readPickLists(const QString& path);

// The texts of the five search inputs. A record matches when any one of them equals its
// field, whole text and letter case alike, an empty field counting as EmptyField; so an
// empty input finds nothing, and EmptyField typed in finds the empty fields.
struct Query {
    QString deliverTo;
    QString postCode;
    QString items;
    QString consigNo;
    QString date;
};

// An input a search tests: the field it is compared with and its text as the file's bytes.
// An empty input, or one holding a character no file can hold, tests nothing.
struct Test {
    int field;
    QByteArray wanted;
};
std::vector<Test> tests(const Query& query);

// The records a search found, in file order, each field as the screen shows it (empty ones
// as EmptyField). Kept as the file's bytes in one block, so memory grows with the matches.
class Matches
{
public:
    qsizetype size() const { return qsizetype(m_starts.size()); }
    QString field(qsizetype match, int index) const;
    void append(const HistoryScanner::Fields& fields);
    // Records skipped as damaged on the way.
    qsizetype damaged() const { return m_damaged; }
    void setDamaged(qsizetype damaged) { m_damaged = damaged; }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts; // of each match in m_bytes
    // Where each field ends, counted from its match's start: FieldCount per match.
    std::vector<quint32> m_ends;
    qsizetype m_damaged = 0;
};

Matches search(QIODevice& device, const Query& query);
// A file that is missing or cannot be read gives no matches.
Matches search(const QString& path, const Query& query);

} // namespace historysearch
