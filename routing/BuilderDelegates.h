// The receivers of route-builder events: the coordinator's own delegate
// (every normal run), the delegate of a saved route's restore run, and the
// progress delegate of a screen that shows a run. The first two feed the
// slow-road and traffic figures into a freshly built route.
#pragma once
#include <cstdint>

#include "routing/RouteBuilder.h"

class CPlanningHandler;
class CAvoid;

class CSlowRoadsRouteBuilderDelegate : public CRouteBuilderDelegate {
public:
    // The avoid list's cached route rectangle goes; an active traffic
    // manager drops its closure avoidances.
    static void ResetSlowRoads(CAvoid* aAvoid, MPlanningTraffic* aTraffic);
    // Departing now: the built route takes the avoid list's slow roads;
    // departing later: it only re-estimates its arrival times from its start.
    static void ApplySlowRoads(MPlanningEnvironment& aEnvironment, CRouteBuilder* aBuilder);
};

class CPlanningHandlerRouteBuilderDelegate : public CSlowRoadsRouteBuilderDelegate {
public:
    explicit CPlanningHandlerRouteBuilderDelegate(CPlanningHandler& aOwner) : iOwner(aOwner) {}
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

private:
    CPlanningHandler& iOwner;
};

// The restore run's texts go to the environment's flash message.
class MRestoreProgress {
public:
    virtual ~MRestoreProgress() = default;
    virtual void ShowWritingInstructions(int32_t aPercent, int32_t aQueue) = 0;
    virtual void ClearMessage() = 0;
};

class CStreamedRouteBuilderDelegate : public CSlowRoadsRouteBuilderDelegate {
public:
    CStreamedRouteBuilderDelegate(MPlanningEnvironment* aEnvironment, CPlanningHandler* aHandler,
                                  CRouteBuilder* aBuilder, MRestoreProgress* aProgress)
        : iEnvironment(aEnvironment), iHandler(aHandler), iBuilder(aBuilder), iProgress(aProgress) {}
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

private:
    MPlanningEnvironment* iEnvironment;
    CPlanningHandler* iHandler;
    CRouteBuilder* iBuilder;
    MRestoreProgress* iProgress;
};

// A screen that shows the progress of a run.
class IPlanProgressOwner {
public:
    virtual ~IPlanProgressOwner() = default;
    virtual void OnPlanProgress(int32_t aA, int32_t aB, int32_t aC) = 0;
    virtual void OnPlanStage(int32_t aStage) = 0;
};

class CProgressBarDelegate : public CRouteBuilderDelegate {};

class CPlanProgressGadgetDelegate : public CProgressBarDelegate {
public:
    explicit CPlanProgressGadgetDelegate(IPlanProgressOwner& aScreen) : iScreen(aScreen) {}
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override;

private:
    IPlanProgressOwner& iScreen;
};
