#pragma once

#include <optional>

#include <QHash>
#include <QString>

// Texts fitted to their boxes, as the label layouts fit them: for a text, the font it starts
// in and the room it has, the size it is drawn at and how much of it is kept. A label's texts
// come again and again (every package of a consignment, the return address on every label),
// and measuring them is most of the work of fitting.
//
// Bounded: the recent entries and the ones before them are kept, so that the texts of every
// label stay while a long job's addresses come and go.
class TextFits
{
public:
    struct Key {
        QString text;
        QString fontName;
        double points;
        bool bold;
        double room; // twips
        bool operator==(const Key&) const = default;
    };
    struct Fit {
        double points;
        qsizetype kept; // characters drawn, from the first
    };

    // What was kept for key; a find keeps the entry among the recent ones.
    std::optional<Fit> find(const Key& key);
    void insert(const Key& key, const Fit& fit);
    void clear();

private:
    static constexpr qsizetype Recent = 256;

    QHash<Key, Fit> m_recent;
    QHash<Key, Fit> m_older;
};

size_t qHash(const TextFits::Key& key, size_t seed = 0);
