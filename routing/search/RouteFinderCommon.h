// What the route finder's files share: the limits of a search, the memory
// a run keeps, and the packing of a label's state.
#pragma once
#include <algorithm>
#include <cstdint>

#include "routing/search/SearchData.h"

constexpr uint32_t KUnlimited = 0xFFFFFFFFu;
constexpr int32_t KMaxClassFollowed = 10;
// A point this many metres from a node or nearer stands on it: the map gives
// positions to about a metre.
constexpr int32_t KPointAtNode = 1;

// Memory: what a run keeps free on the device, the most free memory it
// counts, the spare blocks the pool keeps while the search runs and
// otherwise, and what path extraction keeps free beside the list.
constexpr int64_t KKeepFree = 0x80000;
constexpr int64_t KMaxCountedFree = 0x40000000;
constexpr int32_t KRunReserve = 100;
constexpr int32_t KIdleReserve = 300;
constexpr int64_t KExtractReserve = 524296;

inline uint32_t PackState(int32_t aLevel, bool aFerry, int32_t aLevelCount, int32_t aMinLevel, int32_t aRamp = 0) {
    uint32_t state = static_cast<uint32_t>(aLevel) & TRouteLabel::KLevelMask;
    state |= static_cast<uint32_t>(aRamp & 3) << TRouteLabel::KRampShift;
    if (aFerry) state |= TRouteLabel::KFerry;
    if (aLevelCount > aMinLevel) state |= static_cast<uint32_t>(aLevelCount & 7) << TRouteLabel::KLevelCountShift;
    return state;
}

// Sets a small record to its defaults. Under the address sanitizer the
// compiler's zeroing of a record of 20 bytes or more is a checked memset
// call, made for every line the search follows: the reset is left out of the
// instrumentation, the record's first and last byte touched in checked code.
template <class T>
inline void ResetRecordUnchecked(T* aRecord) __attribute__((no_sanitize("address", "undefined")));
template <class T>
inline void ResetRecordUnchecked(T* aRecord) {
    *aRecord = T();
}
template <class T>
inline void ResetRecord(T& aRecord) {
    volatile char* bytes = reinterpret_cast<volatile char*>(&aRecord);
    bytes[0] = 0;
    bytes[sizeof(T) - 1] = 0;
    ResetRecordUnchecked(&aRecord);
}

inline int32_t LowerTo(int32_t aSpeed, int32_t aCap) { return aCap > 0 ? std::min(aSpeed, aCap) : aSpeed; }
