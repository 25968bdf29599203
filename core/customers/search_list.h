#pragma once

#include <vector>

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// The texts of one search list of the customer screen, all in one buffer rather than one
// string each: 100,000 names are read, sorted and shown without 100,000 allocations.
// Entries stay in the order appended until sort().
class SearchList
{
public:
    void reserve(qsizetype entries);
    void append(QStringView text);
    // The text as SQLite hands it over, decoded straight into the buffer.
    void appendUtf8(QByteArrayView utf8);

    // Sorted as a sorted list box keeps its entries: letter case aside, entries that differ
    // in letter case alone in the order they were appended.
    void sort();

    // Where text goes in a sorted list: after the entries it equals letter case aside, as if
    // appended before sort().
    qsizetype sortedPosition(QStringView text) const;
    void insert(qsizetype i, QStringView text);
    // The first entry equal to text, letter case included; -1 when there is none.
    qsizetype indexOf(QStringView text) const;
    void removeAt(qsizetype i);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    QStringView at(qsizetype i) const
    {
        const Entry& e = m_entries[size_t(i)];
        return QStringView(m_text).mid(e.from, e.size);
    }
    QStringList toStringList() const;

private:
    void sortGrouped();
    void sortEach();

    struct Entry {
        qsizetype from;
        qsizetype size;
    };
    QString m_text;
    std::vector<Entry> m_entries;
};
