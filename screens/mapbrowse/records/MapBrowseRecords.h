// The records with which the map browser (gadget 26) and its pop-up map
// menu (gadget 30) are opened. Openers own them and keep them alive while
// the screen is open; the screens read them at start and write their
// answers back into them. The records stand alone (no library to link), so
// that every screen that opens the browser (the location selector, the
// driving view, the main menu) includes this header only.
//
// Scales in TParamsMapBrowseGadget are in level units: at zoom level z of 3
// or more the browser's viewport scale is 2^(z - 2) times the level-unit
// value, at zoom levels 2 and below the two are equal.
#pragma once
#include <climits>
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "ui/generic/IconMenu.h"

class CRoadNodes;

// The map browser's modes (the record's mode).
enum TMapBrowseMode : int32_t {
    EMapBrowseNormal = 0,      // browse, or pick with pickMode
    EMapBrowseShowPoint = 1,   // centre and scale, the selection highlighted
    EMapBrowseShowRoute = 2,   // the whole planned route framed
    EMapBrowseShowLocation = 3,  // centre and scale, the record's location highlighted
    EMapBrowseFriends = 4,     // the friends' positions asked for and shown
    EMapBrowseCamera = 5,      // as 1, then the camera prompt flashed
};

// What a pick asks for (the record's purpose, pick mode only).
enum TMapBrowsePurpose : int32_t {
    EPickPoint = 0,
    EPickPointOnRoad = 1,
    EPickStreet = 2,
    EPickTurnStreet = 3,
    EPickNewPoi = 4,
    EPickMovePoi = 5,
    EPickCity = 6,
    EPickPoi = 7,
    EPickRampRoad = 8,
    EPickRoundaboutRoad = 9,
    EPickPlace = 10,
    EPickCrossing = 11,
    EPickSpeedRoad = 12,
    EPickCrossingMark = 13,
    EPickCrossingMarks = 14,
};

class TParamsMapBrowseGadget {
public:
    TParamsMapBrowseGadget() { Reset(); }
    // Every field to its reset value (poiPhone and allowCorrection kept).
    void Reset() {
        iTitleTextId = -1;
        iTitleScheme = 13;
        iCentre = TPoint();
        iScale = -1;
        iMode = EMapBrowseNormal;
        iViewOptionValue = -1;
        iShowTraffic = 0;
        iReturnLocation = 0;
        iRequireMapLocation = 1;
        iLocation.Reset();
        iSelectorOption = 0;
        iPickMode = 0;
        iPromptTextId = -1;
        iSnapToRoad = 0;
        iPurpose = -1;
        iSubPurpose = -1;
        iSegmentMode = -1;
        iRoads = nullptr;
        iChosenRoads = nullptr;
        iPoiCategory = -1;
        iBrowsePoiOnStart = 0;
        iCrossingValue = -1;
        iSkipNearestCrossing = 0;
        iShowSegments = 0;
        iTapPoint = TPoint(INT_MAX, INT_MAX);
        iCommandCode = 0;
        iPoiId = -1;
        iPoiName.SetLength(0);
        iDoneTextId = 9;
        iBackTextId = 10;
        iFindTextId = 22;
        iLeftByMenu = 0;
        iResult.Reset();
        iResultSet = 0;
        iTrafficRequested = 0;
        iFitRect = TRect();
    }
    // Done handed a location back: the chosen place is iResult.
    bool HasResult() const { return iReturnLocation && iResult.iKind != ELocationEmpty; }

    int32_t iTitleTextId;          // -1: no title bar
    int32_t iTitleScheme;          // 13
    TPoint iCentre;                // 0, 0: none
    int32_t iScale;                // level units; -1: 6 in pick mode, the minimum in modes 1, 3, 5; out on Done
    int32_t iMode;                 // TMapBrowseMode
    int32_t iViewOptionValue;      // -1
    int32_t iShowTraffic;          // in and out
    int32_t iReturnLocation;       // 1: Done hands a location back
    int32_t iRequireMapLocation;   // 1
    TLocation iLocation;           // the opener's location (mode 3, pick purposes)
    int32_t iSelectorOption;
    int32_t iPickMode;
    int32_t iPromptTextId;         // -1
    int32_t iSnapToRoad;
    int32_t iPurpose;              // TMapBrowsePurpose, -1
    int32_t iSubPurpose;           // -1
    int32_t iSegmentMode;          // -1
    CRoadNodes* iRoads;            // out: the chosen street or segments (the screen's list)
    // The opener's own list for a street or speed pick of single segments
    // (sub-purpose 2): in, the roads the pick starts with highlighted; out on
    // Done, the roads chosen. Null: the screen's list only.
    CRoadNodes* iChosenRoads;
    int32_t iPoiCategory;          // -1
    int32_t iBrowsePoiOnStart;
    int32_t iCrossingValue;        // out, -1
    int32_t iSkipNearestCrossing;
    int32_t iShowSegments;
    TPoint iTapPoint;              // out: INT_MAX, INT_MAX none
    int32_t iCommandCode;          // the command that opened the screen
    int32_t iPoiId;                // out, -1
    Tbuf<252> iPoiName;            // in and out
    Tdes* iPoiPhone = nullptr;     // receives a tapped point's phone number (not reset)
    int32_t iDoneTextId;           // 9 StrFinished
    int32_t iBackTextId;           // 10 StrBack
    int32_t iFindTextId;           // 22 StrMapFind
    int32_t iLeftByMenu;           // out: the map menu's action 1 closed the screen
    TLocation iResult;             // out: the chosen location
    int32_t iAllowCorrection = 1;  // handed to the map menu (not reset)
    int32_t iResultSet;            // out: the map menu's action 13 chose iResult
    int32_t iTrafficRequested;     // traffic switch from settings word 815
    // Modes 1 and 3: a map rectangle the view is fitted to once laid out
    // (empty: the centre and scale only).
    TRect iFitRect;
};

// The map menu's action codes (its record's result).
enum TMapMenuAction : int32_t {
    EMapActionNone = 0,
    EMapActionRouteStarted = 1,
    EMapActionShowSelection = 2,
    EMapActionFavouriteAdded = 3,
    EMapActionShowInfo = 4,
    EMapActionZoomIn = 5,
    EMapActionZoomOut = 6,
    EMapActionFind = 7,
    EMapActionSettings = 8,
    EMapActionPoiEdited = 9,
    EMapActionPosition = 10,
    EMapActionFinish = 11,
    EMapActionCall = 12,
    EMapActionCorrection = 13,
    EMapActionMarker = 14,
};

class TParamsMapMenuGadget {
public:
    TParamsMapMenuGadget() { Reset(); }
    void Reset() {
        iMessageTextId = -1;
        iTitleTextId = -1;
        iLocation.Reset();
        iName.SetLength(0);
        iPhone.SetLength(0);
        iCursorEntryFlag = 1;
        iPageState.Reset();
        iPoiType = -1;
        iAllowCorrection = 1;
        iResult = EMapActionNone;
    }

    int32_t iMessageTextId;        // the menu's message
    int32_t iTitleTextId;
    TLocation iLocation;           // what the menu is about (origin 6: a point of interest)
    Tbuf<257> iName;               // a point of interest's name
    Tbuf<20> iPhone;               // its phone number
    int32_t iCursorEntryFlag;      // phone builds: which "StrUseCursor" entry (1)
    TParamsMenuGadget iPageState;  // kept so the menu reopens on its page
    int32_t iPoiType;              // out: the category chosen through "StrFindNearbyPoi"
    int32_t iAllowCorrection;      // 1 offers "StrCorrectionLocation"
    int32_t iResult;               // out: the action for the browser (0 nothing)
};
