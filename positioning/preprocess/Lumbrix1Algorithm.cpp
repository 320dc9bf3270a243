/*
 * Drives the sensor chain in passes. Each pass takes at most one pulse, hands its time to the GPS,
 * accelerometer, gyroscope and map-matching stages in that order, and on a new GPS record updates
 * the hints and then calibrates. Passes repeat until a GPS record has arrived or no input is
 * waiting, with the filter updated after a pulse-driven pass that made progress. One output fix is
 * then composed for that record.
 */
#include "positioning/preprocess/Lumbrix1Algorithm.h"

#include <initializer_list>
#include <new>

// Allocation does not throw here, so a part may be null and later code tests each pointer. The two
// inertial stages are built on the GPS ring and so exist only when the GPS stage does.
Lumbrix1Algorithm::Lumbrix1Algorithm(TPositioningData* aData) : Algorithm(aData) {
    iGps = new (std::nothrow) GpsPreprocessor(aData);
    iPps = new (std::nothrow) PpsPreprocessor(aData);
    if (iGps) {
        iAcc = new (std::nothrow) AccPreprocessor(aData, iGps->iRing);
        iGyro = new (std::nothrow) GyroPreprocessor(aData, iGps->iRing);
    }
    iFilter = new (std::nothrow) CFilter(iGps, iPps);
    if (iFilter) iMapmatch = new (std::nothrow) MapmatchPreprocessor(iFilter);
    iHints = new (std::nothrow) HintsProcessor;
    if (iHints) iHints->Connect(iGps, iAcc, iGyro);
    Preprocessor* const list[5] = {iGps, iAcc, iGyro, iPps, iMapmatch};
    for (int32_t i = 0; i < 5; ++i) {
        iList[i] = list[i];
        if (list[i]) list[i]->SetHints(iHints);
    }
    Reset();
}

Lumbrix1Algorithm::~Lumbrix1Algorithm() {
    for (Preprocessor* p : iList) delete p;
    delete iHints;
    delete iFilter;
}

void Lumbrix1Algorithm::Reset() {
    for (Preprocessor* p : iList) {
        if (!p) continue;
        p->Reset();
        // Cleared here because GpsPreprocessor::Reset leaves iPending as it was.
        p->iPending = 0;
    }
    if (iFilter) iFilter->Reset();
    if (iHints) iHints->Reset();
    iClock = 0;
}

void Lumbrix1Algorithm::RestartInertial() {
    if (iAcc) iAcc->Reset();
    if (iGyro) iGyro->Reset();
    if (iHints) iHints->Reset();
}

int32_t Lumbrix1Algorithm::RunPass(bool& aPulsed) {
    aPulsed = false;
    if (!iGps) return 0;
    if (!iPps) {
        iGps->Process(&iClock, -1);
        return iGps->iProgress;
    }
    iPps->Process(&iClock, 0);
    if (iData->iPulseFlag) {
        aPulsed = true;
        // Zero tells the stages that pulses are on but none fell in this pass; the -1 used
        // elsewhere means there are no pulses at all.
        double pulse = 0;
        if (iPps->iProgress) {
            iPps->iProgress = 0;
            pulse = iPps->PulseTime();
        }
        int32_t progress = 0;
        for (Preprocessor* p : {static_cast<Preprocessor*>(iGps), static_cast<Preprocessor*>(iAcc),
                                static_cast<Preprocessor*>(iGyro), static_cast<Preprocessor*>(iMapmatch)}) {
            if (!p) continue;
            p->Process(&iClock, pulse);
            progress |= p->iProgress;
        }
        if (iGps->iProgress && iHints) {
            iHints->Update();
            // The restart comes before calibration, so the record at hand already calibrates the
            // freshly reset models.
            if (iHints->iRestart) RestartInertial();
        }
        if (iGps->iProgress) {
            for (Preprocessor* p : iList) {
                if (!p) continue;
                p->Calibrate(iGps);
                p->AfterCalibration();
            }
        }
        return progress;
    }
    // Without pulses GPS passes through and the sensors start over.
    for (Preprocessor* p : {static_cast<Preprocessor*>(iGps), static_cast<Preprocessor*>(iAcc),
                            static_cast<Preprocessor*>(iGyro), static_cast<Preprocessor*>(iMapmatch)}) {
        if (p) p->Process(&iClock, -1);
    }
    RestartInertial();
    return iGps->iProgress;
}

void Lumbrix1Algorithm::RunUntilIdle() {
    for (int32_t passes = 0; passes < 100000; ++passes) {
        bool pulsed = false;
        if (RunPass(pulsed) && pulsed && iFilter) {
            iFilter->UpdateAll(iList);
            // The GPS stage is left out: its flag ends the loop below and tells Process that an
            // output is due.
            for (Preprocessor* p : {static_cast<Preprocessor*>(iAcc), static_cast<Preprocessor*>(iGyro),
                                    static_cast<Preprocessor*>(iPps), static_cast<Preprocessor*>(iMapmatch)}) {
                if (p) p->iProgress = 0;
            }
        }
        const bool pending = (iPps && iPps->Waiting()) || (iAcc && iAcc->QueueHasData()) ||
                             (iGyro && iGyro->QueueHasData());
        if (!pending || (iGps && iGps->iProgress)) return;
    }
}

int32_t Lumbrix1Algorithm::Process() {
    RunUntilIdle();
    if (!iGps || !iGps->iProgress) return 0;
    iGps->iProgress = 0;
    const bool usable = iAcc && iGyro && iAcc->Usable() && iGyro->Usable() && iHints && iHints->iAccCalibratedOnce;
    if (!iData->iPulseFlag || !iFilter) {
        iData->iOutputFix.Copy(iGps->Fix());
    } else {
        iData->iOutputFix.Copy(iFilter->ComposeFix(iGps->Fix(), usable));
    }
    ++iData->iOutputCounter;
    iData->iOutputFix.iFixFlags |= KFixDeadReckoned;
    // The result is 0 with or without a new fix; iOutputCounter rises only when one was written.
    return 0;
}
