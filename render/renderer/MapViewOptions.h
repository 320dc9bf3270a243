// TMapViewOptions: what one map view shows and how. Every map screen owns
// one, fills it before each pass and hands it to the renderer, which keeps a
// copy of its own; the drawing code reads only that copy.
//
// The effective scale of a viewport (ScaleByDetailLevel) is the value every
// scale threshold of map drawing compares against.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "render/renderer/PatchedRoundabout.h"

class CSprite;
class MMapDrawSource;
class TMapViewport;

// The viewport's Y scale with (zoom level - 2) fraction bits taken off from
// zoom level 3 on.
int32_t ScaleByDetailLevel(const TMapViewport& aViewport);

class TMapViewOptions {
public:
    static constexpr int32_t KNoRoundabout = INT32_MAX;  // highlighted roundabout's x when none

    TMapViewOptions();
    ~TMapViewOptions();
    // Field by field, the location and the road list's entries included.
    TMapViewOptions(const TMapViewOptions& aOther);
    TMapViewOptions& operator=(const TMapViewOptions& aOther);

    // Every default (the device model decides the label slots and the font).
    void Reset();
    void ResetForModel(int32_t aModel);
    // 1 and the record when a roundabout is highlighted, else 0.
    int32_t GetHighlightedRoundabout(TPatchedRoundabout& aOut) const;
    // The maximum node class (unless it holds 3) and the two detail
    // selections for the viewport's effective scale. aChinaRenderRules is
    // the device feature of that name.
    void SelectLayersForScale(const TMapViewport& aViewport, const MMapDrawSource& aMap,
                              int32_t aChinaRenderRules = 0);

    int32_t iViewId;
    int32_t iPerspective;
    int32_t iDrivingView;
    int32_t iShowRoute;
    int32_t iShowOneWayArrows;
    int32_t iShowPoints;
    int32_t iShowLineName;
    int32_t iNameLanguage;
    int32_t iLabelOffsetX;
    int32_t iLabelOffsetY;           // from the bottom of the drawing area, negative is up
    int32_t iAvoidDisplayMask;       // 1 avoided roads, 2 avoided areas
    int32_t iShowBorders;
    int32_t iShowAreas;
    int32_t iPerspectiveSmoothing;
    int32_t iShowRasterImages;
    int32_t iNight;
    int32_t iRouteWindowRequest;
    int32_t iRouteWindowParameter;
    int32_t iRouteGeneration;
    int32_t iRouteProgressIndex;
    TPoint iPosition;                // world
    TLineRec iCurrentLine;           // iFrom -1: none
    int32_t iManoeuvreReference;
    int32_t iRouteStyle;
    int32_t iFirstDetail;            // road query level, negative: no roads
    int32_t iSecondDetail;           // area query detail, 255: the second sweep too
    int32_t iMaxNodeClass;
    int32_t iPoiGrid;
    int32_t iLabelSlots;
    int32_t iShowPois;
    int32_t iShowFavourites;
    int32_t iShowTraffic;
    int32_t iSpare;                  // written by screens, read by no drawing code
    int32_t iRouteMarkerMode;
    int32_t iFontIndex;
    int32_t iShowTargetLine;
    int32_t iAreaDetailParameter;
    int32_t iCoarseRoadDetail;       // newer maps take the older maps' road thresholds
    TPoint iTargetPoint;             // world
    int32_t iLabelsMayCoverLocationRoad;
    int32_t iAllAreaTextures;
    int32_t iWaterTexture;
    int32_t iKeepTarget;
    int32_t iResetPanPhase;
    int32_t iShowMarkedPosition;
    int32_t iKeepCollectedPoints;
    int32_t iShowLocationTexts;
    int32_t iDistance;               // metres after the street name; 0 or less: none
    TLocation iLocation;
    CRoadNodes iRoadList;
    int32_t iHighlightFlags;
    // The device's feature for maps under Chinese law: larger names of the
    // largest places, their dots always drawn, and their names placed
    // without the label-mask test at the closer scales.
    int32_t iChineseLawRules;
    TPatchedRoundabout iHighlightedRoundabout;
    CSprite* iRoundaboutSprites[4];  // right-hand, left-hand traffic and their selected forms; not owned

private:
    void CopyFrom(const TMapViewOptions& aOther);
};
