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

// The records a search found, in the order they were written. A file's matches are each kept
// as where the record lies in the file, a dozen bytes however long the record and however
// many the matches; their fields are read again from the file when asked for, a block of
// records at a time. Matches of a source that is no file hold their fields' bytes instead.
class Matches
{
public:
    Matches() = default;
    // Read again from the file at the path, opened for each block; or from the device, which
    // must be able to seek and stay open while the matches are read.
    explicit Matches(QString path) : m_path(std::move(path)) {}
    explicit Matches(QIODevice* device) : m_device(device) {}

    qsizetype size() const { return qsizetype(m_starts.size()); }
    // A field as the screen shows it (an empty one as EmptyField); empty when the record can
    // no longer be read from the file as it was found.
    QString field(qsizetype match, int index) const;
    // Whether the record can still be read from the file as it was found.
    bool readable(qsizetype match) const { return load(match); }
    // Forgets the bytes read so far: what is asked next comes from the file as it is now.
    void forgetRead() const
    {
        m_block.clear();
        m_loaded = -1;
    }
    // The record that the scanner has just found.
    void append(const HistoryScanner& scanner);
    // A record of a source that is no file, its fields kept as given.
    void append(const HistoryScanner::Fields& fields);

    // Records skipped as damaged on the way.
    qsizetype damaged() const { return m_damaged; }
    void setDamaged(qsizetype damaged) { m_damaged = damaged; }
    // The user stopped the search before the end of the file: these are the matches so far.
    bool cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

private:
    bool holdsFields() const { return m_path.isEmpty() && !m_device; }
    bool load(qsizetype match) const;
    bool readBlock(qint64 start, qsizetype length) const;

    QString m_path;
    QIODevice* m_device = nullptr;
    // Of each match: where it starts in the file, or in m_held.
    std::vector<qint64> m_starts;
    // Of each match in the file, its length; of each held match, where each of its fields
    // ends, counted from the match's start (FieldCount per match).
    std::vector<quint32> m_lengths;
    QByteArray m_held;
    qsizetype m_damaged = 0;
    bool m_cancelled = false;

    // The bytes of the file last read, and the fields of the match last split from them.
    mutable QByteArray m_block;
    mutable qint64 m_blockStart = 0;
    mutable qsizetype m_loaded = -1;
    mutable bool m_loadedWhole = false;
    mutable HistoryScanner::Fields m_fields;
};

// A search that the progress stops is marked cancelled and holds the matches found so far.
Matches search(QIODevice& device, const Query& query, const ScanProgress& progress = {});
// A file that is missing or cannot be read gives no matches.
Matches search(const QString& path, const Query& query, const ScanProgress& progress = {});

} // namespace historysearch
