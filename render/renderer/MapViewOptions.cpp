/*
 * Fills, copies and resets the set of view options that the drawing code reads, and picks its
 * detail levels from a viewport's scale. Construction zeroes what a reset leaves alone and then
 * resets, so a new object already holds usable defaults. Copying runs through one field-by-field
 * routine shared by the copy constructor and the assignment, with the location handled outside it.
 * The scale-dependent fields keep their defaults until SelectLayersForScale is called, which reads
 * other options and so comes after those are set.
 */
#include "render/renderer/MapViewOptions.h"

#include "DataCore/Database/views/MapDrawSource.h"
#include "device/PDDevice.h"
#include "render/renderer/DetailSelection.h"
#include "view/MapViewport.h"

namespace {

// Both ends of the range count: 2001 and 2003 give 5, 2000 and 2004 give 3.
int32_t FontIndexForModel(int32_t aModel) { return aModel >= 2001 && aModel <= 2003 ? 5 : 3; }

}  // namespace

int32_t ScaleByDetailLevel(const TMapViewport& aViewport) {
    const int32_t level = aViewport.ZoomLevel();
    // Levels below 3 keep the full Y scale; from 3 on each level halves it once more. A Y scale of
    // 800 gives 800 at level 2, 400 at level 3 and 100 at level 5 (800 >> 3).
    return level < 3 ? aViewport.ScaleY() : aViewport.ScaleY() >> (level - 2);
}

TMapViewOptions::TMapViewOptions() {
    // What Reset leaves alone starts at zero; the current line has no ends
    // and no names.
    iPosition = TPoint();
    iTargetPoint = TPoint();
    iCurrentLine = TLineRec();
    iCurrentLine.iFrom = iCurrentLine.iTo = -1;
    iCurrentLine.iNameId = iCurrentLine.iRoadNumberId = -1;
    // The zeroed record has x 0, which would count as a highlighted roundabout; the Reset below
    // puts KNoRoundabout there.
    iHighlightedRoundabout = TPatchedRoundabout();
    Reset();
}

// Reset asks CPDDevice for the model here too, so the device object must still be usable when
// options are destroyed.
TMapViewOptions::~TMapViewOptions() {
    Reset();
    iRoadList.Reset();
}

TMapViewOptions::TMapViewOptions(const TMapViewOptions& aOther) : iLocation(aOther.iLocation) {
    CopyFrom(aOther);
}

TMapViewOptions& TMapViewOptions::operator=(const TMapViewOptions& aOther) {
    // Without this test a self-assignment would lose the current line's buffer pointers, which
    // CopyFrom sets to null.
    if (&aOther != this) {
        iLocation = aOther.iLocation;
        CopyFrom(aOther);
    }
    return *this;
}

// Leaves iLocation to its two callers. A new field needs a line here and a default in
// ResetForModel, since the plain integers have no initialisers.
void TMapViewOptions::CopyFrom(const TMapViewOptions& aOther) {
    iViewId = aOther.iViewId;
    iPerspective = aOther.iPerspective;
    iDrivingView = aOther.iDrivingView;
    iShowRoute = aOther.iShowRoute;
    iShowOneWayArrows = aOther.iShowOneWayArrows;
    iShowPoints = aOther.iShowPoints;
    iShowLineName = aOther.iShowLineName;
    iNameLanguage = aOther.iNameLanguage;
    iLabelOffsetX = aOther.iLabelOffsetX;
    iLabelOffsetY = aOther.iLabelOffsetY;
    iAvoidDisplayMask = aOther.iAvoidDisplayMask;
    iShowBorders = aOther.iShowBorders;
    iShowAreas = aOther.iShowAreas;
    iPerspectiveSmoothing = aOther.iPerspectiveSmoothing;
    iShowRasterImages = aOther.iShowRasterImages;
    iNight = aOther.iNight;
    iRouteWindowRequest = aOther.iRouteWindowRequest;
    iRouteWindowParameter = aOther.iRouteWindowParameter;
    iRouteGeneration = aOther.iRouteGeneration;
    iRouteProgressIndex = aOther.iRouteProgressIndex;
    iPosition = aOther.iPosition;
    // The record's buffers belong to whoever read it; a copy keeps none.
    iCurrentLine = aOther.iCurrentLine;
    iCurrentLine.iData = nullptr;
    iCurrentLine.iPointAttrs = nullptr;
    iManoeuvreReference = aOther.iManoeuvreReference;
    iRouteStyle = aOther.iRouteStyle;
    iFirstDetail = aOther.iFirstDetail;
    iSecondDetail = aOther.iSecondDetail;
    iMaxNodeClass = aOther.iMaxNodeClass;
    iPoiGrid = aOther.iPoiGrid;
    iLabelSlots = aOther.iLabelSlots;
    iShowPois = aOther.iShowPois;
    iShowFavourites = aOther.iShowFavourites;
    iShowTraffic = aOther.iShowTraffic;
    iSpare = aOther.iSpare;
    iRouteMarkerMode = aOther.iRouteMarkerMode;
    iFontIndex = aOther.iFontIndex;
    iShowTargetLine = aOther.iShowTargetLine;
    iAreaDetailParameter = aOther.iAreaDetailParameter;
    iCoarseRoadDetail = aOther.iCoarseRoadDetail;
    iTargetPoint = aOther.iTargetPoint;
    iLabelsMayCoverLocationRoad = aOther.iLabelsMayCoverLocationRoad;
    iAllAreaTextures = aOther.iAllAreaTextures;
    iWaterTexture = aOther.iWaterTexture;
    iKeepTarget = aOther.iKeepTarget;
    iResetPanPhase = aOther.iResetPanPhase;
    iShowMarkedPosition = aOther.iShowMarkedPosition;
    iKeepCollectedPoints = aOther.iKeepCollectedPoints;
    iShowLocationTexts = aOther.iShowLocationTexts;
    iDistance = aOther.iDistance;
    iRoadList.Assign(aOther.iRoadList);
    iHighlightFlags = aOther.iHighlightFlags;
    iChineseLawRules = aOther.iChineseLawRules;
    iHighlightedRoundabout = aOther.iHighlightedRoundabout;
    // Only the pointers are copied, so both objects then refer to the same sprites.
    for (int32_t i = 0; i < 4; ++i) iRoundaboutSprites[i] = aOther.iRoundaboutSprites[i];
}

void TMapViewOptions::Reset() { ResetForModel(CPDDevice::Instance().ModelId()); }

// Takes the model as an argument, so the defaults of a given model can be had without asking the
// device.
void TMapViewOptions::ResetForModel(int32_t aModel) {
    iViewId = -1;
    iPerspective = 0;
    iDrivingView = 0;
    iShowRoute = 1;
    iShowOneWayArrows = 1;
    iShowPoints = 1;
    iShowLineName = 0;
    iNameLanguage = 0;
    iLabelOffsetX = 0;
    iLabelOffsetY = 0;
    // Both bits, 1 | 2: avoided roads and avoided areas are shown.
    iAvoidDisplayMask = 3;
    iShowBorders = 1;
    iShowAreas = 1;
    iPerspectiveSmoothing = 1;
    iShowRasterImages = 0;
    iNight = 0;
    iRouteWindowRequest = 0;
    iRouteWindowParameter = 1;
    iRouteGeneration = -1;
    iRouteProgressIndex = 0;
    // Only the ends are cleared; the name ids and the rest keep their old values, so iFrom has to
    // be tested before they are used.
    iCurrentLine.iFrom = iCurrentLine.iTo = -1;
    iManoeuvreReference = -1;
    iRouteStyle = 0;
    iFirstDetail = 5;
    iSecondDetail = 255;
    iMaxNodeClass = 15;
    iPoiGrid = 1;
    iLabelSlots = IsLargeLabelModel(aModel) ? 40 : 20;
    iShowPois = 1;
    iShowFavourites = 0;
    iShowTraffic = 0;
    iSpare = 0;
    iRouteMarkerMode = 1;
    iFontIndex = FontIndexForModel(aModel);
    iShowTargetLine = 0;
    iAreaDetailParameter = 0;
    iCoarseRoadDetail = 0;
    iLabelsMayCoverLocationRoad = 1;
    iAllAreaTextures = 0;
    iWaterTexture = 0;
    iKeepTarget = 0;
    iResetPanPhase = 0;
    iShowMarkedPosition = 0;
    iKeepCollectedPoints = 0;
    iShowLocationTexts = 0;
    iDistance = -1;
    iLocation.Reset();
    iRoadList.Reset();
    iHighlightFlags = 1;
    iChineseLawRules = 0;
    // The x alone marks the record as empty; y and the two bytes may still be those of an earlier
    // roundabout.
    iHighlightedRoundabout.iPosition.x = KNoRoundabout;
    for (CSprite*& sprite : iRoundaboutSprites) sprite = nullptr;
}

// On 0 aOut is left untouched.
int32_t TMapViewOptions::GetHighlightedRoundabout(TPatchedRoundabout& aOut) const {
    if (iHighlightedRoundabout.iPosition.x == KNoRoundabout) return 0;
    aOut = iHighlightedRoundabout;
    return 1;
}

void TMapViewOptions::SelectLayersForScale(const TMapViewport& aViewport, const MMapDrawSource& aMap,
                                           int32_t aChinaRenderRules) {
    const int32_t s = ScaleByDetailLevel(aViewport);
    // A 3 survives every call, whether a screen wrote it or an earlier call computed it, until
    // Reset or another write replaces it.
    if (iMaxNodeClass != 3)
        iMaxNodeClass = NodeClassForScale(aMap, s, iDrivingView, iAreaDetailParameter, aChinaRenderRules);
    // Gets the whole object, in which iMaxNodeClass is already updated while the two detail fields
    // still hold their previous values.
    iFirstDetail = RoadDetailForScale(aMap, s, *this);
    iSecondDetail = AreaDetailForScale(aMap, s, iDrivingView);
}
