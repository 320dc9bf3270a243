/*
 * Chooses which positioning algorithms run for a sensor mask, builds them by kind, and carries out
 * the plain GPS pass-through. AlgorithmSetForMask gives the kinds in run order, and
 * CreateAlgorithm turns one kind into an object working on the caller's TPositioningData. The
 * algorithms exchange their results through that shared block.
 */
#include "positioning/fusion/Algorithm.h"

#include <new>

#include "positioning/fusion/HeadingAlgorithm.h"
#include "positioning/fusion/PositionAlgorithm.h"
#include "positioning/fusion/SpeedPitchAlgorithm.h"
#include "positioning/odometer/ConsistencyAlgorithm.h"
#include "positioning/odometer/TarnackPositionAlgorithm.h"
#include "positioning/odometer/TicksDistanceAlgorithm.h"
#include "positioning/preprocess/Lumbrix1Algorithm.h"

int32_t PureGpsAlgorithm::Process() {
    CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    if (!gps) return 0;
    // The sample only signals that something new arrived, at most one per call; the fix passed on
    // is iInputFix.
    const TGpsChannelSample* sample = gps->NextAfter(iLastTime);
    if (!sample) return 0;
    iData->iOutputFix.Copy(iData->iInputFix);
    ++iData->iOutputCounter;
    iLastTime = sample->iTime;
    return 0;
}

int32_t AlgorithmSetForMask(uint32_t aMask, EAlgorithm aOut[3]) {
    // Extra bits do no harm here: 0x2CB also holds all of 0x203 and gets the odometer set.
    if ((aMask & 0x203) == 0x203) {
        aOut[0] = EAlgorithm::EConsistency;
        aOut[1] = EAlgorithm::ETicksDistance;
        aOut[2] = EAlgorithm::ETarnackPosition;
        return 3;
    }
    // This and the next test want the exact mask and must precede the 0x2 test, since 0x27, 0xCB
    // and 0x10C3 all contain 0x2 and would end as pure GPS.
    if (aMask == 0x27) {
        aOut[0] = EAlgorithm::ELumbrix1;
        return 1;
    }
    if (aMask == 0xCB || aMask == 0x10C3) {
        aOut[0] = EAlgorithm::EHeading;
        aOut[1] = EAlgorithm::ESpeedPitch;
        aOut[2] = EAlgorithm::EPosition;
        return 3;
    }
    if (aMask & (0x2 | 0x800)) {
        aOut[0] = EAlgorithm::EPureGps;
        return 1;
    }
    return 0;
}

Algorithm* CreateAlgorithm(EAlgorithm aKind, TPositioningData* aData) {
    switch (aKind) {
    case EAlgorithm::EPureGps: return new (std::nothrow) PureGpsAlgorithm(aData);
    case EAlgorithm::EHeading: return new (std::nothrow) HeadingAlgorithm(aData);
    case EAlgorithm::ESpeedPitch: return new (std::nothrow) SpeedPitchAlgorithm(aData);
    case EAlgorithm::EPosition: return new (std::nothrow) PositionAlgorithm(aData);
    case EAlgorithm::EConsistency: return new (std::nothrow) CConsistencyAlgo(aData);
    case EAlgorithm::ETicksDistance: return new (std::nothrow) TicksDistanceAlgo(aData);
    case EAlgorithm::ETarnackPosition: return new (std::nothrow) TarnackPositionAlgo(aData);
    case EAlgorithm::ELumbrix1: return new (std::nothrow) Lumbrix1Algorithm(aData);
    default: return nullptr;
    }
}
