// The generic in-place sort over items of any fixed size: a quicksort on an
// explicit stack that leaves runs of five items or fewer to a final
// insertion pass. Not stable. Needs no allocation for items of up to 20 bytes
// and no recursion.
#pragma once
#include <cstdint>

// Negative when a sorts before b, 0 when equal, positive otherwise.
using TSortCompare = int32_t (*)(const void* aA, const void* aB);
using TSortCompareWithContext = int32_t (*)(const void* aA, const void* aB, void* aContext);

void SortItemsWithContext(void* aBase, int32_t aCount, int32_t aItemSize,
                          TSortCompareWithContext aCompare, void* aContext);
void SortItems(void* aBase, int32_t aCount, int32_t aItemSize, TSortCompare aCompare);
