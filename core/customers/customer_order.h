#pragma once

#include <QStringList>

// Sorted as a sorted list box keeps its entries: letter case aside (caseless::folded), duplicates
// kept in their order. The entries are folded once, all into one buffer, for 100,000 names at
// a time.
void sortForList(QStringList& entries);
