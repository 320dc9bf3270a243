// The menu's commands for home, the start position of the desktop build,
// the warnings of the points of interest, and the ways into the
// map-correction and map-error-report task flows with what follows when
// they close.
#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "DataCore/Database/Data.h"
#include "poi/corrections/MapCorrections.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "search/LocationLists.h"

namespace {

enum : int32_t {
    KHome = 19505, KStartPosition = 23205, KPickStartPosition = 23206, KPoiWarnings = 19783, KCorrectionList = 26000, KCorrectionsPage = 26063, KCorrectionDone = 26025,
    KReportDone = 26077, KAnotherChange = 26069
};
enum : int32_t {
    KGadgetSelector = 27, KGadgetPoiMenu = 113, KGadgetErrorReport = 223
};
constexpr int32_t KFeatureDisableUpload = 179;
constexpr int32_t KPoiKind = 6;
// The roundabout modes of the correction task and the error reports they lead to.
constexpr int32_t KRoundaboutMissing = 11, KRoundaboutWrong = 12;
constexpr int32_t KReportRoundaboutMissing = 10, KReportRoundaboutWrong = 11;
constexpr int32_t KRecordCorrection = 1;  // the correction store's kind of a correction
constexpr int32_t KNodeRadius = 5000;     // how far the nearest map node is looked for, map units
constexpr int32_t KRoundaboutOrigin = 1;  // the origin code of a place set on a road by the menu

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The mode of the correction task a command opens it in; -1 not one.
int32_t CorrectionMode(int32_t aCommand) {
    switch (aCommand) {
        case 26079: return 0;
        case 26090: return 1;
        case 26000: return 2;
        case 26064: return 4;
        case 26065: return 5;
        case 26066: return 6;
        case 26105: return 7;
        case 26110: return 8;
        case 26060: return 9;
        case 26067:
        case 26100: return 10;
        case 26125: return 11;
        case 26130: return 12;
        default: return -1;
    }
}

// The kind of map error a command reports; -1 not one.
int32_t ReportKind(int32_t aCommand) {
    switch (aCommand) {
        case 26070: return 0;
        case 26071: return 1;
        case 26072: return 2;
        case 26073: return 3;
        case 26074: return 6;
        case 26075: return 7;
        case 26076: return 8;
        case 26095: return 9;
        default: return -1;
    }
}

}  // namespace

void CMainMenuGadget::OpenErrorReport(int32_t aKind) {
    iMapErrorReport.Reset(0);
    iMapErrorReport.iReportKind = aKind;
    if (iCorrectionKind != -1 || iMapBrowseReturn != 0 || aKind == 10 || aKind == 11) {
        // The place the user chose for the correction goes with the report.
        iMapErrorReport.iLocation = iCorrectionLocation.iLocation;
        iMapErrorReport.iLocationGiven = 1;
        iMapErrorReport.iFromCorrection = iCorrectionKind != -1 ? 1 : 0;
    }
    OpenGadget(KGadgetErrorReport, &iMapErrorReport, KReportDone);
}

int32_t CMainMenuGadget::DispatchCorrections(int32_t aCommand) {
    const int32_t mode = CorrectionMode(aCommand);
    if (mode >= 0) {
        OpenMapCorrections(mode);
        return 1;
    }
    const int32_t kind = ReportKind(aCommand);
    if (kind >= 0) {
        OpenErrorReport(kind);
        return 1;
    }
    const auto select = [this](int32_t aTitle, int32_t aCode) {
        iAddFavourite.Reset();
        iAddFavourite.iTitleTextId = aTitle;
        iAddFavourite.iPromptKind = EPromptNone;
        iAddFavourite.iNeedMapLocation = 1;
        iSearchText.SetLength(0);
        iAddFavourite.iResultText = &iSearchText;
        OpenGadget(KGadgetSelector, &iAddFavourite, aCode);
    };
    switch (aCommand) {
        case KHome: select(Text("StrChangeHomeLoc"), aCommand); return 1;
        case KStartPosition: {
            int32_t x = 0, y = 0;
            if (HasStartPosition()) GetStartPosition(x, y);
            // The desktop host's main menu chooses this item by itself: it
            // asks only while the host knows no start position; given one,
            // the start page stays for the user to choose from.
            const int32_t byHost = iStartPageReplay;
            iStartPageReplay = 0;
            if (byHost && (x != 0 || y != 0)) return 1;
            if (x == 0 && y == 0) {
                // The desktop build does not know where it is: the user is told why it asks.
                AskQuery(2, Text("StrExplainPCLocation"), -1, aCommand);
                return 1;
            }
            Dispatch(KPickStartPosition);
            return 1;
        }
        case KPickStartPosition:
            iFlows.iPickingStartPosition = 1;
            iAddFavourite.Reset();
            iAddFavourite.iTitleTextId = Text("StrPickPcLocation");
            iAddFavourite.Word(2) = 8;
            // Any point will do: the desktop build may start off the roads.
            iAddFavourite.Word(12) = 0;
            OpenGadget(KGadgetSelector, &iAddFavourite, aCommand);
            return 1;
        case KPoiWarnings:
            // The points-of-interest menu for their warnings (the menu's own
            // entry is the places' flow).
            iFlows.iPoiWarnings.Reset();
            iFlows.iPoiWarnings.iPoiWarnings = 1;
            OpenGadget(KGadgetPoiMenu, &iFlows.iPoiWarnings, aCommand);
            return 1;
        case KAnotherChange: {
            const TLocation& place = iCorrectionLocation.iLocation;
            // A point of interest chosen on the map is kept with its origin.
            if (iMapBrowseReturn == 0 || place.iKind == ELocationEmpty || place.iOrigin != KPoiKind) {
                SetPage(48);
                return 1;
            }
            Dispatch(26072);
            return 1;
        }
        default: return 0;
    }
}

int32_t CMainMenuGadget::ReturnToCorrections() {
    if (iCorrectionKind == -1) {
        if (iMapBrowseReturn == 0) return 0;
        Close();
        return 1;
    }
    iQuery.iAnswerIndex = 0;
    Dispatch(KCorrectionList);
    return 1;
}

int32_t CMainMenuGadget::ResumeCorrections(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KHome: {
            if (iAddFavourite.iCancelled || !settings) return 1;
            settings->SetHome(iAddFavourite.iLocation);
            SaveNow();
            Tbuf<300> message;
            FillText(Tptr(GetText(Text("StrFmtHomeChangedTo"))), {iAddFavourite.iLocation.iTitle}, message);
            ShowFlashMessage(message.PtrZ(), 2502);
            return 1;
        }
        case KStartPosition: Dispatch(KPickStartPosition); return 1;
        case KPickStartPosition:
            if (!iAddFavourite.iCancelled)
                ReportStartPosition(iAddFavourite.iLocation.iPoint.x, iAddFavourite.iLocation.iPoint.y);
            Close();
            iFlows.iPickingStartPosition = 0;
            return 1;
        case KCorrectionDone: {
            TParamsMapCorrectionTask& task = iCorrectionTask;
            iCorrectionKind = task.iCorrectionIndex;
            iMapBrowseReturn = task.iMapBrowseReturn;
            iCorrectionLocation.Copy(task.iLocation);
            // The roundabout modes: the answer leads to the error report of
            // the roundabout (a missing one at a map node, a wrong one).
            if (task.iMode == KRoundaboutMissing && task.iRoundaboutAnswer == 2) {
                TLocation& place = iCorrectionLocation.iLocation;
                place = task.iRoundaboutLocation;
                const Tbuf<256> title(place.iTitle);
                CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
                if (place.iKind != ELocationNode && map) {
                    // Reported at the map node nearest the place, on its road.
                    TNodeRec node;
                    if (map->FindNearestNode(place.iPoint, &node, KNodeRadius) > 0) {
                        TLocation onRoad;
                        if (map->SnapLocation(onRoad, TPoint(node.iX, node.iY), KRoundaboutOrigin)) place = onRoad;
                    }
                    place.iTitle.Copy(title);
                }
                OpenErrorReport(KReportRoundaboutMissing);
                return 1;
            }
            if (task.iMode == KRoundaboutWrong && task.iRoundaboutAnswer == 1) {
                iCorrectionLocation.iLocation = task.iRoundaboutLocation;
                OpenErrorReport(KReportRoundaboutWrong);
                return 1;
            }
            if ((task.iMode == KRoundaboutMissing || task.iMode == KRoundaboutWrong) && task.iCancelled &&
                iCorrectionKind == -1 && iMapBrowseReturn == 0 && iCurrentPage == 80)
                return 1;
            if (task.iNextPage > 0) {
                if (IsFeatureEnabled(KFeatureDisableUpload)) Dispatch(KCorrectionsPage);
                else SetPage(task.iNextPage);
                return 1;
            }
            if (iMapBrowseReturn == 0 && iCurrentPage != 80) return 1;
            Close();
            return 1;
        }
        case KReportDone: {
            const int32_t page = iCurrentPage;
            if (iCorrectionTask.iCancelled) {
                FlashTextById(Text("StrMapErrorReportCancelled"), 1500);
            } else if (iCorrectionKind != -1 && iMapErrorReport.iSent) {
                // The report now stands for the correction reviewed: it leaves
                // the user's list.
                if (CMapCorrections* corrections = iEnvironment ? iEnvironment->MapCorrections() : nullptr)
                    corrections->DeleteRecord(KRecordCorrection, iCorrectionKind);
                iCorrectionKind = -1;
                if (!ReturnToCorrections()) Dispatch(KCorrectionList);
            } else {
                ReturnToCorrections();
            }
            if (page == 80 && iCurrentPage == 80) Close();
            return 1;
        }
        default: return 0;
    }
}
