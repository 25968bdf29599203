#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The entries of a pick list: distinct texts, each once, sorted alphabetically without
// regard to letter case (texts that differ only in case stand together, in code point
// order). Kept as their Windows-1252 bytes in one block, so a list of a million entries
// costs little more than its characters.
class PickValues
{
public:
    // Gathers distinct texts in any order, each kept once however often it is added.
    class Builder
    {
    public:
        // Texts are told apart as they come, in a table looked up by hash: cheap while texts
        // repeat. Once that table holds hashedMost texts and most texts added so far were new
        // (consignment numbers, all distinct), it costs a cache miss a text for nothing: the
        // texts after that are kept as they come and told apart once sorted.
        static constexpr qsizetype DefaultHashedMost = 1 << 15;
        explicit Builder(qsizetype hashedMost = DefaultHashedMost);
        void add(QByteArrayView text);
        PickValues sorted() &&;

    private:
        QByteArrayView at(quint32 index) const;
        void append(QByteArrayView text);
        void grow();

        QByteArray m_bytes;
        std::vector<qsizetype> m_ends;
        // Open addressing: the hash in the high half, the entry's index + 1 in the low; 0
        // when free. Emptied once the texts are no longer told apart as they come.
        std::vector<quint64> m_slots;
        qsizetype m_hashedMost;
        qsizetype m_added = 0;
        bool m_hashing = true;
    };

    qsizetype size() const { return qsizetype(m_ends.size()); }
    QByteArrayView bytes(qsizetype index) const;
    QString value(qsizetype index) const;

    // The entries that begin with the prefix, letter case aside: they stand together.
    std::pair<qsizetype, qsizetype> prefixRange(QStringView prefix) const;
    // The entry that is exactly the text, or -1.
    qsizetype indexOf(QStringView text) const;

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};
