#include "tracking/trips/TripComputer.h"

#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFirstRunMs = 1000;
constexpr int32_t KRunIntervalMs = 2000;

} // namespace

CTripComputer::CTripComputer(MTripComputerEnvironment& aEnvironment) : iEnvironment(aEnvironment) {
    if (iEnvironment.IsSingleDevice() && !iEnvironment.IsFeatureEnabled(KFeatureTripStatistics)) return;
    COSALActiveScheduler* scheduler = ActiveScheduler();
    if (!scheduler || !scheduler->Add(this)) return;
    After(KFirstRunMs);
    iScheduled = 1;
}

CTripComputer::~CTripComputer() {
    if (iScheduled && iScheduler) iScheduler->Remove(this);
}

void CTripComputer::RunL() {
    Update();
    After(KRunIntervalMs);
}

void CTripComputer::Update() {
    CGpsTracker* tracker = iEnvironment.GpsTracker();
    MTripStatistics* statistics = iEnvironment.TripStatistics();
    if (!tracker || !statistics) return;
    TPoint position;
    int32_t speed = 0, heading = 0;
    if (tracker->HasValidFix()) {
        tracker->UpdateDisplayPosition(0);
        position = tracker->GetDisplayPosition();
        speed = tracker->Fix().iSpeedKmh;
        heading = (tracker->GetHeading() + 50) / 100;
    } else {
        position = tracker->GetLastKnownPosition();
    }
    const TPoint first = iEnvironment.SettingsWord(933)
                             ? TPoint(iEnvironment.SettingsWord(936), iEnvironment.SettingsWord(937))
                             : TPoint(0, 0);
    const TPoint second = iEnvironment.SettingsWord(330)
                              ? TPoint(iEnvironment.SettingsWord(76), iEnvironment.SettingsWord(77))
                              : TPoint(0, 0);
    statistics->SetReferencePositions(first, second);
    statistics->Update(position, speed, 0, heading, 1, int32_t(tracker->Fix().iHdop), 0);
}

void CTripComputer::Pause() {
    if (MTripStatistics* statistics = iEnvironment.TripStatistics()) statistics->SetPaused(1);
}

void CTripComputer::ResumeStatistics() {
    if (MTripStatistics* statistics = iEnvironment.TripStatistics()) statistics->SetPaused(0);
}

int32_t CTripComputer::IsPaused() {
    MTripStatistics* statistics = iEnvironment.TripStatistics();
    return statistics ? statistics->IsPaused() : 0;
}
