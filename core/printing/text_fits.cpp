/*
 * Caches fits in two generations: a full recent hash of 256 becomes the older one, dropping its
 * predecessor, so at most 512 entries stay.
 */
#include "core/printing/text_fits.h"

size_t qHash(const TextFits::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.fontName, key.points, key.bold, key.room);
}

std::optional<TextFits::Fit> TextFits::find(const Key& key)
{
    const auto recent = m_recent.constFind(key);
    if (recent != m_recent.constEnd())
        return *recent;
    const auto older = m_older.constFind(key);
    if (older == m_older.constEnd())
        return std::nullopt;
    const Fit fit = *older;
    // An older hit is copied into the recent hash, and that copy may start a new generation.
    insert(key, fit);
    return fit;
}

void TextFits::insert(const Key& key, const Fit& fit)
{
    if (m_recent.size() >= Recent) {
        m_older = std::move(m_recent);
        m_recent = {};
    }
    m_recent.insert(key, fit);
}

void TextFits::clear()
{
    m_recent.clear();
    m_older.clear();
}
