/*
 * Puts the parameter records of the map browser and its map menu back to their defaults, so that
 * no value from an earlier use carries over into the next one.
 */
#include "screens/mapbrowse/MapBrowseRecords.h"

void TParamsMapBrowseGadget::Reset() {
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
    iPoiCategory = -1;
    iBrowsePoiOnStart = 0;
    iCrossingValue = -1;
    iSkipNearestCrossing = 0;
    iShowSegments = 0;
    // INT_MAX on both axes means no tap yet, as (0, 0) could be a real map point; SelectAtPoint
    // stores the tapped world point here in pick mode.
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
}

void TParamsMapMenuGadget::Reset() {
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
