// CSensorBuffer<T>: a fixed-capacity ring of time-stamped samples, one per
// stream of the positioning pipeline. Drivers push; consumers remember the
// time of the last sample they took and ask for the next one after it.
// Samples leave only when the ring overwrites them. Every record type starts
// with its time stamp (seconds); nothing is allocated after Create.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "foundation/active/Base.h"
#include "foundation/active/Memory.h"

// The records of the driver channels, fields in order.
struct TPulseSample {
    double iTime;
};

struct TGpsChannelSample {
    double iTime;
    int32_t iLongitude;      // NMEA-encoded
    int32_t iLatitude;
    double iAltitude;        // m
    double iSpeed;           // m/s
    double iHeading;         // radians
    int32_t iStrongSatellites;
    int32_t iPositionValid;
    int32_t iConsistency;    // 1 for a new record
    double iVector[3];       // earth-centred position
    int32_t iReceiverStatus1;
    int32_t iReceiverStatus2;
};

struct TSensorTriple {
    double iTime;
    struct {
        double iValue;
        int32_t iPresent;
    } iAxes[3];
};

struct TGyroSample {
    double iTime;
    struct {
        int32_t iValue;
        int32_t iPresent;
    } iAxes[3];
};

struct TDistanceSample {
    double iTime;
    int32_t iValues[4];
};

// How each record type is cleared and whether a look-up may take it.
template <class T> struct TSampleTraits {
    static void Clear(T& aRecord) { aRecord = T{}; }
    static bool Usable(const T&) { return true; }
};
template <> struct TSampleTraits<TGpsChannelSample> {
    static void Clear(TGpsChannelSample& aRecord) {
        aRecord = TGpsChannelSample{};
        aRecord.iConsistency = 1;
    }
    static bool Usable(const TGpsChannelSample& aRecord) { return aRecord.iPositionValid != 0; }
};
template <> struct TSampleTraits<TSensorTriple> {
    static void Clear(TSensorTriple& aRecord) {
        aRecord.iTime = 0;
        for (auto& axis : aRecord.iAxes) axis = {-1.0, 0};
    }
    static bool Usable(const TSensorTriple&) { return true; }
};
template <> struct TSampleTraits<TGyroSample> {
    static void Clear(TGyroSample& aRecord) {
        aRecord.iTime = 0;
        for (auto& axis : aRecord.iAxes) axis = {-1, 0};
    }
    static bool Usable(const TGyroSample&) { return true; }
};

template <class T> class CSensorBuffer : public CBase {
public:
    ~CSensorBuffer() override { SysFree(iSlots); }

    // Allocates the slots, then Reset: false when memory runs out.
    bool Create(int32_t aCapacity) {
        if (aCapacity < 1) return false;
        iSlots = static_cast<T*>(SysAllocZ(sizeof(T) * size_t(aCapacity)));
        if (!iSlots) return false;
        iCapacity = aCapacity;
        Reset();
        return true;
    }

    void Reset() {
        iWrite = iOldest = 0;
        for (int32_t i = 0; i < iCapacity; ++i) TSampleTraits<T>::Clear(iSlots[i]);
        iEmpty = 1;
    }

    void Push(const T& aRecord) {
        if (!iSlots) return;
        const bool full = iWrite == iOldest && !iEmpty;
        iSlots[iWrite] = aRecord;
        if (full) iOldest = Wrap(iOldest + 1);
        iWrite = Wrap(iWrite + 1);
        iEmpty = 0;
    }

    // The newest record: 0 when empty.
    int32_t Latest(T& aOut) const {
        if (iEmpty) return 0;
        aOut = iSlots[Wrap(iWrite - 1)];
        return 1;
    }

    // The oldest record newer than aTime, walking back from the newest: null
    // when empty or none is newer.
    const T* NextAfter(double aTime) const {
        if (iEmpty) return nullptr;
        int32_t c = Wrap(iWrite - 1);
        for (;;) {
            if (iSlots[c].iTime > aTime) {
                if (c == iOldest) return &iSlots[c];
                const int32_t before = Wrap(c - 1);
                if (!(iSlots[before].iTime > aTime)) return &iSlots[c];
                c = before;
            } else {
                if (c == iOldest) return nullptr;
                c = Wrap(c - 1);
            }
        }
    }
    int32_t NextAfter(double aTime, T& aOut) const {
        const T* record = NextAfter(aTime);
        if (!record) return 0;
        aOut = *record;
        return 1;
    }

    // The slot (live or not) with the greatest time below aTime. Pulses
    // count only times above 0; the GPS form counts slot 0 only when valid.
    int32_t LatestBefore(double aTime, T& aOut) const {
        int32_t best = -1;
        double bestTime = 0;
        int32_t first = 0;
        if constexpr (std::is_same_v<T, TGpsChannelSample>) {
            if (iCapacity > 0 && TSampleTraits<T>::Usable(iSlots[0]) && iSlots[0].iTime < aTime) {
                best = 0;
                bestTime = iSlots[0].iTime;
            }
            first = 1;
        }
        for (int32_t i = first; i < iCapacity; ++i) {
            const double t = iSlots[i].iTime;
            if (!(t < aTime)) continue;
            if constexpr (std::is_same_v<T, TPulseSample>) {
                if (!(t > bestTime)) continue;
            } else {
                if (best >= 0 && !(t > bestTime)) continue;
            }
            best = i;
            bestTime = t;
        }
        if (best < 0) return 0;
        aOut = iSlots[best];
        return 1;
    }

    // The slot whose time is closest to aTime within aTolerance (the later
    // slot on a tie); the GPS form takes valid records only.
    int32_t Nearest(double aTime, double aTolerance, T& aOut) const {
        int32_t best = -1;
        double bestDistance = 0;
        for (int32_t i = 0; i < iCapacity; ++i) {
            if (!TSampleTraits<T>::Usable(iSlots[i])) continue;
            double d = iSlots[i].iTime - aTime;
            if (d < 0) d = -d;
            if (d > aTolerance) continue;
            if (best < 0 || d <= bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best < 0) return 0;
        aOut = iSlots[best];
        return 1;
    }

    // The live record of exactly aTime, searched from the oldest.
    T* Find(double aTime) {
        if (iEmpty) return nullptr;
        int32_t c = iOldest;
        for (int32_t n = 0; n < iCapacity; ++n) {
            if (iSlots[c].iTime == aTime) return &iSlots[c];
            if (c == Wrap(iWrite - 1)) break;
            c = Wrap(c + 1);
        }
        return nullptr;
    }

    int32_t Capacity() const { return iCapacity; }
    int32_t IsEmpty() const { return iEmpty; }
    int32_t Count() const { return iEmpty ? 0 : (iWrite == iOldest ? iCapacity : Wrap(iWrite - iOldest)); }

private:
    int32_t Wrap(int32_t aIndex) const {
        while (aIndex < 0) aIndex += iCapacity;
        while (aIndex >= iCapacity) aIndex -= iCapacity;
        return aIndex;
    }

    int32_t iWrite = 0;
    int32_t iOldest = 0;
    T* iSlots = nullptr;
    int32_t iCapacity = 0;
    int32_t iEmpty = 1;
};

// The consistency mark of the GPS record of exactly aTime: 0 when none.
inline int32_t SetConsistencyMark(CSensorBuffer<TGpsChannelSample>& aBuffer, double aTime, int32_t aValue) {
    TGpsChannelSample* record = aBuffer.Find(aTime);
    if (!record) return 0;
    record->iConsistency = aValue;
    return 1;
}

// A channel made in a slot of the shared block (any channel there before is
// deleted): false, with the slot empty, when memory runs out.
template <class T> bool CreateChannel(CSensorBuffer<T>*& aSlot, int32_t aCapacity) {
    delete aSlot;
    aSlot = nullptr;
    auto* channel = new CSensorBuffer<T>;
    if (!channel) return false;
    if (!channel->Create(aCapacity)) {
        delete channel;
        return false;
    }
    aSlot = channel;
    return true;
}

template <class T> void DeleteChannel(CSensorBuffer<T>*& aSlot) {
    delete aSlot;
    aSlot = nullptr;
}

template <class T> void ResetChannel(CSensorBuffer<T>* aSlot) {
    if (aSlot) aSlot->Reset();
}
