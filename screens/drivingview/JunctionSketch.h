// The sketch of the coming junction's roads that the map-hidden view draws
// under the manoeuvre's large arrow: the renderer's junction view, reading
// the environment's route, its instruction list and the open map's lines.
// Made again whenever the map changes and when the view is prepared.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CCanvas;
class CGameEnvironment;
class CJunctionView;
class MMapRouteSource;

class CJunctionSketch {
public:
    explicit CJunctionSketch(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    ~CJunctionSketch();
    CJunctionSketch(const CJunctionSketch&) = delete;
    CJunctionSketch& operator=(const CJunctionSketch&) = delete;

    // Forgets the sketch of the last map and its picture; the next draw
    // starts on the open map.
    void Reset();
    // 1 when the roads around the manoeuvre of instruction aInstruction
    // were drawn into aBox on aCanvas over aBackground (a palette index),
    // flat or in perspective; 0 without a map, a route or the instruction.
    int32_t Draw(const TRect& aBox, CCanvas& aCanvas, int32_t aInstruction, int32_t aBackground, int32_t aPerspective);

private:
    class TInstructionView;
    bool Make(CCanvas& aCanvas);  // on the canvas's palette

    CGameEnvironment& iEnvironment;
    CJunctionView* iView = nullptr;
    MMapRouteSource* iRoute = nullptr;  // the environment's
    TInstructionView* iInstructions = nullptr;
    int32_t iMapGeneration = -1;  // of the map the sketch reads
};
