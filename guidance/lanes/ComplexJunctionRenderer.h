// CComplexJunctionRenderer: the pictured view of a complex junction. The
// picture is composed from the junction image pack (sky, horizon, the
// junction's road picture, lane dividers, city names on the horizon, a
// landscape, a shading layer and the signpost board), kept as one sprite,
// scaled into the view rectangle, and the arrows of the recommended lanes
// laid over it, blinking. Views from id 512 on show view 1023 - id mirrored.
//
// The image pack is "data_li<l|m|s>.chk" (well-known file 90 with the size
// letter of the screen), groups as follows (v the view number 0 to 49):
//   1      sky halves 0 and 1 by day, 3 and 4 by night; 2 the city marker
//   2      horizon quarters: 0 top left, 1 top right, 2 bottom left, 3 bottom right
//   3      landscape quarters a .. a + 3 (a = 0, 4, 8, 12, 16, 20)
//   4      signpost board pieces: 0 pin, 1 board, 2 green board, 3 outline,
//          4 and 5 a road-number box and its frame
//   5, 6   shading: group 6 the top row, group 5 the row below it
//   2v + 7 the junction's road picture in quarters (0, 1 top; 2, 3 bottom);
//          the top ones carry the lanes' anchor marks
//   2v + 8 lane dividers (12 images per lane gap), then lane arrows (pairs)
//
// Files: ComplexJunctionRenderer.cpp (the picture and the arrows),
// JunctionSignpostBoard.cpp (the signpost board).
#pragma once
#include <cstdint>

#include "DataCore/Database/spatial/PlacesAhead.h"
#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/geometry/Geometry.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"
#include "guidance/lanes/Signpost.h"

class CCanvas;
class CSprite;
class MLaneGuidanceHost;

constexpr int32_t KJunctionPackFileNumber = 90;

// The image pack of the junction view.
class CLaneInfoResource {
public:
    explicit CLaneInfoResource(MLaneGuidanceHost& aHost) : iHost(aHost) {}
    ~CLaneInfoResource();
    CLaneInfoResource(const CLaneInfoResource&) = delete;
    CLaneInfoResource& operator=(const CLaneInfoResource&) = delete;
    // The pack's name for a screen size: "data_li" + l (both sides from
    // 480), m (one side from 480, the other from 272) or s + ".chk".
    static void PackName(const TPoint& aScreen, Tdes& aOut);
    // Opens the pack of the screen size when it exists: 1 when open.
    int32_t Open();
    int32_t IsOpen() const { return iOpen; }
    // The image, or null (pack closed, no such item, not an image).
    const CSprite* GetImage(int32_t aGroup, int32_t aIndex);
    // Lets the pack free the images it handed out.
    void ReleaseImages();

private:
    MLaneGuidanceHost& iHost;
    CResourceData* iPack = nullptr;
    int32_t iOpen = 0;
    int32_t iHandedOut = 0;
};

class CComplexJunctionRenderer {
public:
    // Error states.
    enum : int32_t {
        EErrorNone = 0,
        EErrorNoView = 1,      // no pack, a bad view, no position
        EErrorSky = 2,
        EErrorLandscape = 3,   // horizon, landscape or shading image missing
        EErrorRoad = 4,
        EErrorDivider = 5,     // divider image missing or a bad divider kind
        EErrorArrow = 6,
        EErrorSignpost = 7,    // board or pin missing, or no anchor for the board's lane
    };
    static constexpr int32_t KMaxAnchors = 12;
    static constexpr int32_t KBlinkMs = 400;

    explicit CComplexJunctionRenderer(MLaneGuidanceHost& aHost);
    virtual ~CComplexJunctionRenderer();
    CComplexJunctionRenderer(const CComplexJunctionRenderer&) = delete;
    CComplexJunctionRenderer& operator=(const CComplexJunctionRenderer&) = delete;

    // Opens the image pack and the signpost colours: 1 when the pack is open.
    int32_t Construct();
    int32_t IsPackOpen() const { return iResource.IsOpen(); }
    CLaneInfoResource& Resource() { return iResource; }
    CSignpost& Signpost() { return iSignpost; }

    // Builds the picture when none is kept and draws it into aRect.
    void DrawView(const TLaneInfo* aFirst, int32_t aFirstCount, int32_t aId, CCanvas& aCanvas, const TRect& aRect,
                  int32_t aHasFollowOn);
    // The arrows of the recommended lanes over the picture.
    void DrawLaneArrows(const TLaneInfo* aFirst, int32_t aFirstCount, int32_t aId, const TLaneInfo* aSecond,
                        int32_t aSecondCount, CCanvas& aCanvas, const TRect& aRect, int32_t aFollowOnActive);
    // Drops the view: no error, anchors and keys reset, the picture freed.
    void ClearView();
    int32_t ErrorState() const { return iError; }
    const CSprite* Picture() const { return iPicture; }
    int32_t VerticalCut() const { return iCut; }

    // ---- parts of the picture (public for the board and for tests)
    // Places the anchors of the lanes from the road picture's marks of view
    // aView: the anchor of lane aLane, (-1, -1) when it has none.
    TPoint PlaceLaneAnchors(const TLaneInfo* aTable, int32_t aCount, int32_t aLane, int32_t aView, int32_t aMirrored);
    void ResetAnchors();
    int32_t AnchorCount() const { return iAnchorCount; }
    TPoint Anchor(int32_t aIndex) const { return iAnchors[aIndex]; }
    int32_t MarkerCount() const { return iMarkerCount; }
    TPoint Marker(int32_t aIndex) const { return iMarkers[aIndex]; }
    // The landscape's first image (0, 4, 8, 12, 16 or 20), -1 for none.
    int32_t ChooseLandscape(int32_t aMirrored);
    // The ±100 m box around the current instruction's position: false
    // without a current instruction.
    bool GetInstructionBox(TRect& aOut);
    // The city of each slot (left, ahead, right) the labels show; class 0
    // for none.
    const TAreaCityInfo& CitySlot(int32_t aSlot) const { return iCities[aSlot]; }
    void DrawSignpost(const TLaneInfo* aTable, int32_t aCount, CCanvas& aCanvas, const TRect& aPicture, int32_t aView,
                      int32_t aMirrored);

    // A split lane: its arrows combine at least two of straight, slight
    // right and slight left; it takes two anchors.
    static bool IsSplitLane(const TLaneInfo& aLane);
    // Whether a split lane's recommended arrows hold its turn part (for the
    // second of its two anchors and overlays).
    static bool TakesTurnPart(const TLaneInfo& aLane);

private:
    const CSprite* Image(int32_t aGroup, int32_t aIndex, int32_t aError);
    void BuildPicture(const TLaneInfo* aFirst, int32_t aFirstCount, int32_t aView, int32_t aMirrored, CCanvas& aCanvas);
    void DrawDividers(const TLaneInfo* aFirst, int32_t aCount, int32_t aView, int32_t aMirrored, CCanvas& aCanvas);
    void DrawCityLabels(CCanvas& aCanvas);
    void DrawLandscape(int32_t aMirrored, CCanvas& aCanvas);
    void DrawShading(CCanvas& aCanvas);
    void DrawLaneOverlay(int32_t aView, int32_t aSlot, int32_t aMirrored, CCanvas& aCanvas, const TRect& aRect);
    void EraseMarkers();
    void FindCountry();
    // Board drawing (JunctionSignpostBoard.cpp).
    void DrawBoard(CCanvas& aCanvas, const CSprite* aBody, const TRect& aRect, int32_t aColour, int32_t aEdge);

    MLaneGuidanceHost& iHost;
    CLaneInfoResource iResource;
    int32_t iNight = 0;
    CSignpost iSignpost;
    int32_t iColourMapped = 0;
    int16_t iViewId = -1;
    TPoint iAnchors[KMaxAnchors];  // of the lanes, in table order
    int32_t iAnchorCount = 0;
    // The marks of the road picture as they lie in the picture: the lanes'
    // places, and the pixels painted over with them.
    TPoint iMarkers[2 * KMaxAnchors];
    int32_t iMarkerCount = 0;
    TPoint iLimits[2];
    int32_t iLimitCount = 0;
    int32_t iSelectedLane = -1;
    int32_t iKeyInstruction = -1, iKeyLane = -1, iKeyGeneration = -1;
    int32_t iError = EErrorNone;
    TAreaCityInfo iCities[3];
    CSprite* iPicture = nullptr;
    int32_t iCut = 0;
    int64_t iBlinkStamp = 0;
    int32_t iBlinkOn = 0;
};
