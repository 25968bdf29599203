#pragma once

#include <memory>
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
        // The text's number: the order it first came in while texts are told apart as they
        // come, and a number of its own after that.
        quint32 add(QByteArrayView text);
        // Room for about so many texts of so many bytes in all, taken at once.
        void reserve(qsizetype texts, qsizetype bytes);
        // When finalOf is given, it receives the place in the sorted list of each number add()
        // gave.
        PickValues sorted(std::vector<quint32>* finalOf = nullptr) &&;

        // The list sorted() would make, as numbers add() gave: one for each distinct text, in
        // the list's order, to be read with text(). The texts stay in the builder, so a caller
        // writing the list elsewhere copies them once.
        struct Order {
            std::vector<quint32> numbers;
            qsizetype bytes = 0;
        };
        Order order(std::vector<quint32>* finalOf = nullptr);
        QByteArrayView text(quint32 number) const { return at(number); }
        // The texts kept so far, repeats among them, and their bytes.
        qsizetype count() const { return qsizetype(m_ends.size()); }
        qsizetype byteCount() const { return m_bytes.size(); }

    private:
        QByteArrayView at(quint32 index) const
        {
            const qsizetype begin = index == 0 ? 0 : m_ends[index - 1];
            return QByteArrayView(m_bytes.constData() + begin, m_ends[index] - begin);
        }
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

    PickValues();

    // Entries kept elsewhere, e.g. in a mapped index file: `count` entries whose ends, counted
    // from `bytes`, are `ends`. `keep` holds that memory for as long as the list lives. They
    // must be sorted and distinct as sorted() leaves them; an end out of order is read as an
    // empty entry rather than beyond the bytes.
    static PickValues view(std::shared_ptr<const void> keep, const char* bytes, qsizetype byteCount,
                           const quint64* ends, qsizetype count);
    // A plain list and the entries of a second sorted list that it lacks, read as one sorted
    // list without copying either.
    static PickValues merged(PickValues base, PickValues extra);

    qsizetype size() const { return m_base.count + m_extra.count; }
    // The bytes of all entries together.
    qsizetype byteSize() const { return m_base.byteCount + m_extra.byteCount; }
    QByteArrayView bytes(qsizetype index) const;
    QString value(qsizetype index) const;

    // The entries that begin with the prefix, letter case aside: they stand together.
    std::pair<qsizetype, qsizetype> prefixRange(QStringView prefix) const;
    // The entry that is exactly the text, or -1.
    qsizetype indexOf(QByteArrayView text) const;
    qsizetype indexOf(QStringView text) const;
    // Where the text is or would be placed.
    qsizetype lowerBound(QByteArrayView text) const;

    // Orders texts as the list does.
    static int compare(QByteArrayView a, QByteArrayView b);

private:
    struct Part {
        const char* bytes = nullptr;
        qsizetype byteCount = 0;
        const quint64* ends = nullptr;
        qsizetype count = 0;
        QByteArrayView at(qsizetype index) const;
    };
    // What sorted() makes.
    struct Owned {
        QByteArray bytes;
        std::vector<quint64> ends;
    };
    static PickValues owned(std::shared_ptr<Owned> data);

    Part m_base;
    Part m_extra;
    // Of each entry of m_extra, its place in the merged list, ascending.
    std::vector<qsizetype> m_extraAt;
    std::shared_ptr<const void> m_keepBase;
    std::shared_ptr<const void> m_keepExtra;
};
